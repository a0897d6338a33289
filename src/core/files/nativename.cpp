// SPDX-License-Identifier: GPL-3.0-or-later
#include "nativename.h"

namespace {

// Converts between the system's file-name bytes and QString so that bytes that are not valid UTF-8
// survive the round trip. nameFromNative decodes each valid UTF-8 sequence as usual and turns any
// other byte into U+DC00 plus that byte. nativeName reverses this: it encodes the runs between
// such units as UTF-8 and writes each escape unit back as its byte. shownName replaces the escapes
// with U+FFFD for display only.
constexpr char16_t kEscapeBase = 0xDC00; // a kept byte b is U+DC00 + b, b from 0x80 to 0xFF

bool isKeptByte(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// The length of the UTF-8 sequence at `at`, or 0 when it is none: a lead byte's count of
// continuation bytes present, no overlong form, no surrogate, nothing above U+10FFFF.
qsizetype sequenceAt(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes[at + i]); };
    const uchar lead = byte(0);
    qsizetype length;
    char32_t code;
    // Bytes below 0x80 are one-byte sequences, so only bytes from 0x80 up are ever escaped, which
    // keeps every escape within U+DC80 to U+DCFF, the range isKeptByte accepts.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to U+D800, a
    // surrogate. Either way 0 is returned, nameFromNative escapes only the lead byte, and decoding
    // resumes at the next byte.
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString nameFromNative(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0) {
            name += QChar(char16_t(kEscapeBase + uchar(bytes[at])));
            ++at;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return name;
}

QStringList argumentsAsGiven(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << nameFromNative(QByteArray(argv[i]));
    return arguments;
}

QByteArray nativeName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isKeptByte(name[i].unicode()))
            continue;
        bytes += QStringView(name).mid(from, i - from).toUtf8();
        bytes += char(name[i].unicode() - kEscapeBase);
        from = i + 1;
    }
    bytes += QStringView(name).mid(from).toUtf8();
    return bytes;
}

QString shownName(const QString &name)
{
    QString shown = name;
    for (QChar &c : shown)
        if (isKeptByte(c.unicode()))
            c = QChar::ReplacementCharacter;
    return shown;
}
