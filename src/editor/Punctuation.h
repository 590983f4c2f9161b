#pragma once
// PunctuationNames: the 21 punctuation characters with their spoken Italian
// names, in table order (a character's index is its position in the table).

#include <QString>

#include <array>
#include <utility>

inline constexpr std::array<std::pair<char16_t, const char16_t *>, 21> PunctuationNames{{
    {u' ', u"spazio"},
    {u',', u"virgola"},
    {u'.', u"punto"},
    {u';', u"punto e virgola"},
    {u':', u"due punti"},
    {u'!', u"punto esclamativo"},
    {u'"', u"virgolette"},
    {u'?', u"punto interrogativo"},
    {u'(', u"parentesi tonda aperta"},
    {u')', u"parentesi tonda chiusa"},
    {u'[', u"parentesi quadra aperta"},
    {u']', u"parentesi quadra chiusa"},
    {u'\\', u"controbarra"},
    {u'/', u"barra"},
    {u'=', u"uguale"},
    {u'+', u"pi\u00f9"},
    {u'-', u"meno"},
    {u'|', u"barra verticale"},
    {u'{', u"parentesi graffa aperta"},
    {u'}', u"parentesi graffa chiusa"},
    {u'*', u"asterisco"},
}};

// Index of c in PunctuationNames, -1 when it is not there.
constexpr int PunctuationIndex(char16_t c)
{
    for (int i = 0; i < int(PunctuationNames.size()); ++i)
        if (PunctuationNames[i].first == c)
            return i;
    return -1;
}

// Spoken name of c, empty when c is not in the table.
inline QString PunctuationName(QChar c)
{
    const int i = PunctuationIndex(c.unicode());
    return i < 0 ? QString() : QString::fromUtf16(PunctuationNames[i].second);
}
