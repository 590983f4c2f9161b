#include "HtmlExport.h"

namespace punctilla::docs {

std::u16string BuildHtmlExport(const std::u16string& pageFileName,
                               const std::vector<std::u16string>& rows)
{
    static constexpr std::u16string_view kCrLf = u"\r\n";
    static constexpr std::u16string_view kRowOpen = u"<LEFT><FONT SIZE=1 STYLE=\"font-size: 16pt\">";
    static constexpr std::u16string_view kRowClose = u"</FONT></CENTER><BR>";

    std::u16string page;
    page += u"<HTML><HEAD><META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=windows-1252\">";
    page += kCrLf;
    page += u"<TITLE> PUNCTILLA - ";
    page += pageFileName;
    page += kCrLf;
    page += u"</TITLE> <META NAME=\"(Win32)\">\t<STYLE>\t</STYLE> </HEAD> <BODY LANG=\"it-IT\" DIR=\"LTR\">";
    page += kCrLf;
    page += kRowOpen;
    page += u" PUNCTILLA - ";
    page += pageFileName;
    page += kRowClose;
    page += kCrLf;
    for (const std::u16string& row : rows) {
        page += kRowOpen;
        for (char16_t ch : row) {
            switch (ch) {
            case u' ': page += u"&nbsp;"; break;
            case u'<': page += u"&lt;"; break;
            case u'>': page += u"&gt;"; break;
            case u'&': page += u"&amp;"; break;
            default: page.push_back(ch); break;
            }
        }
        page += kRowClose;
        page += kCrLf;
    }
    page += u"</BODY></HTML>";
    page += kCrLf;
    return page;
}

}  // namespace punctilla::docs
