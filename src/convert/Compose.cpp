#include "convert/Compose.h"

#include <algorithm>

namespace {

bool Contains(std::u16string_view text, char16_t c) {
    return text.find(c) != std::u16string_view::npos;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

}  // namespace

bool TakesMarks(char16_t letter) {
    return Contains(kMarkableLetters, letter);
}

CaretCode CaretBetaCode(const GreekCharTable& table, std::optional<char16_t> charBeforeCaret) {
    CaretCode result;
    result.betaCode = u" ";
    if (!charBeforeCaret)
        return result;
    const char16_t ch = *charBeforeCaret;
    BetaCodeResult found = BetaCodeByUnicode(table, std::u16string_view(&ch, 1));
    result.name = std::move(found.name);
    if (!found.betaCode.empty() && TakesMarks(found.betaCode.front()))
        result.betaCode = std::move(found.betaCode);
    return result;
}

std::u16string BuildMarkTemplate(std::u16string_view caretBetaCode) {
    std::u16string markTemplate(4, u' ');
    // Later tests overwrite earlier ones in the same slot.
    static constexpr struct { char16_t sign; int slot; } kTests[] = {
        {u'(', 1}, {u')', 1}, {u'+', 1}, {u'/', 2}, {u'=', 2}, {u'\\', 2}, {u'|', 3},
    };
    for (const auto& test : kTests)
        if (Contains(caretBetaCode, test.sign))
            markTemplate[test.slot - 1] = test.sign;
    if (Contains(caretBetaCode, u'%'))
        markTemplate = std::u16string(caretBetaCode);
    return markTemplate;
}

MarkKey MarkComposeKey(std::u16string_view caretBetaCode, char16_t mark, int slot) {
    MarkKey result;
    result.caretBetaCode = std::u16string(caretBetaCode);
    char16_t newMark = mark;
    const std::size_t at = result.caretBetaCode.find(mark);
    if (at != std::u16string::npos) {
        // Remove the first occurrence, keeping at most three characters after it.
        result.caretBetaCode = result.caretBetaCode.substr(0, at) + result.caretBetaCode.substr(at + 1, 3);
        newMark = u' ';
    }
    result.markTemplate = BuildMarkTemplate(result.caretBetaCode);
    if (result.markTemplate.size() < 4)
        result.markTemplate.resize(4, u' ');
    result.markTemplate[slot - 1] = newMark;
    if (!result.caretBetaCode.empty())
        result.composeKey.push_back(result.caretBetaCode.front());
    for (int i = 0; i < 4; ++i)
        if (result.markTemplate[i] > u' ')
            result.composeKey.push_back(result.markTemplate[i]);
    return result;
}

std::u16string LengthComposeKey(std::u16string_view caretBetaCode, std::u16string_view lengthCode) {
    std::u16string key;
    if (!caretBetaCode.empty())
        key.push_back(caretBetaCode.front());
    const std::u16string_view marks = caretBetaCode.size() > 1 ? caretBetaCode.substr(1, 3) : std::u16string_view{};
    if (marks != lengthCode)
        key += lengthCode;
    return key;
}

std::optional<std::u16string> BareLetterKey(std::u16string_view caretBetaCode) {
    if (caretBetaCode.empty() || caretBetaCode == u" ")
        return std::nullopt;
    return std::u16string(1, caretBetaCode.front());
}

bool IsWordInitial(std::optional<char16_t> charBeforeLetter) {
    return !charBeforeLetter || *charBeforeLetter == u' ';
}

std::u16string AllowedMarks(const GreekCharTable& table, char16_t letter) {
    std::u16string allowed;
    const int last = std::min<int>(table.lastGreekRow, static_cast<int>(table.rows.size()) - 1);
    for (int r = 0; r <= last; ++r) {
        const std::u16string& key = table.rows[r].betaCode;
        if (key.empty() || key.front() != letter)
            continue;
        const std::u16string_view marks = std::u16string_view(key).substr(1, 4);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (marks[i] == u'%') {
                const std::u16string_view code = marks.substr(i, 3);
                if (!Contains(allowed, code))
                    allowed += code;
                i += 2;
            } else if (!Contains(allowed, marks[i])) {
                allowed.push_back(marks[i]);
            }
        }
    }
    if (Contains(allowed, u'|'))
        allowed.push_back(u'*');
    return allowed;
}

MarkMenuState RefreshMarkMenu(const GreekCharTable& table, std::u16string_view caretBetaCode,
                               bool letterIsWordInitial) {
    MarkMenuState state;
    const char16_t letter = caretBetaCode.empty() ? u' ' : caretBetaCode.front();
    state.allowed = letter == u' ' ? std::u16string{} : AllowedMarks(table, letter);
    const std::u16string_view allowed = state.allowed;
    state.eliminaEnabled = caretBetaCode.size() >= 2;
    state.enabled[kRoughBreathing] = Contains(allowed, u'(');
    state.enabled[kSmoothBreathing] = Contains(allowed, u')');
    state.enabled[kAcute] = Contains(allowed, u'/');
    state.enabled[kCircumflex] = Contains(allowed, u'=');
    state.enabled[kGrave] = Contains(allowed, u'\\');
    state.enabled[kIotaSubscriptBar] = Contains(allowed, u'|');
    state.enabled[kIotaSubscriptStar] = Contains(allowed, u'*');
    state.enabled[kDiaeresis] = Contains(allowed, u'+') && !letterIsWordInitial;
    if (Contains(allowed, u'%')) {
        state.enabled[kVowelShort] = Contains(allowed, u"27");
        state.enabled[kVowelLong] = Contains(allowed, u"26");
    }
    return state;
}
