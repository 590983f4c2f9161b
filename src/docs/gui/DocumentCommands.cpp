// Document commands of the main window: new, open, save, save as, HTML
// export, printing, the braille print file, find and replace.

#include "app/MainForm.h"

void TForm1::Nuovo1Click() {}
void TForm1::ApriUnicode1Click() {}
bool TForm1::Salva1Click() { return false; }
bool TForm1::Salvacolnome1Click() { return false; }
TDialogs::Answer TForm1::ChangedTextPrompt() { return TDialogs::No; }
void TForm1::Salvacomehtml1click() {}
void TForm1::Impostapagina1Click() {}
void TForm1::Stampa1Click() {}
void TForm1::Stampasufile1Click() {}
void TForm1::trova1Click() {}
void TForm1::Sostituisci1Click() {}
