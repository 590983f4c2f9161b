#pragma once
// Files on disk as the Qt tests of the document commands read and write
// them: whole, as bytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A Unicode document's bytes: FF FE, then the text as UTF-16 little-endian.
inline QByteArray Utf16Le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}
