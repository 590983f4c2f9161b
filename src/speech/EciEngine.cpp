#include "EciEngine.h"

int espeakRateForSpeed(int speed) { return 175 + (speed - 50) * 5 / 2; }
int dispatcherRateForSpeed(int speed) { return (speed - 50) * 2; }

struct EciEngine::Instance {};
EciEngine::EciEngine(EciOptions options) : options_(std::move(options)) {}
EciEngine::~EciEngine() = default;
ECIHand EciEngine::eciNew() { return nullptr; }
bool EciEngine::eciSpeaking(ECIHand) { return false; }
bool EciEngine::eciStop(ECIHand) { return false; }
int EciEngine::eciSetParam(ECIHand, int, int) { return -1; }
int EciEngine::eciSetVoiceParam(ECIHand, int, int, int) { return -1; }
bool EciEngine::eciAddText(ECIHand, const char*) { return false; }
bool EciEngine::eciSynthesize(ECIHand) { return false; }
bool EciEngine::eciSynchronize(ECIHand) { return false; }
EciRoute EciEngine::route(ECIHand) const { return EciRoute::Direct; }
std::unique_ptr<IEciEngine> makeEciEngine(EciOptions options) { return std::make_unique<EciEngine>(std::move(options)); }
