/*
 * Converts between Windows-1252 bytes and QString through one 256-entry table, built on first use
 * by asking iconv for each byte in turn. FromAnsi reads that table byte by byte. ToAnsi maps
 * characters below 0x80 and from 0xA0 to 0xFF straight to the byte of the same value, and searches
 * the table only for bytes 0x80 to 0x9F.
 */
#include "platform/encoding.h"

#include <iconv.h>
#include <mutex>

namespace vcl {

namespace {
// The five bytes that Windows-1252 leaves undefined map to the C1 controls
// of the same value, as Windows does, so that any byte survives a round trip.
bool Undefined(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

struct Tables {
    char16_t toUnicode[256];
    Tables()
    {
        // If iconv cannot open the conversion, no entry is overwritten, so every byte maps to the
        // code point of its own value.
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        for (int b = 0; b < 256; ++b) {
            toUnicode[b] = static_cast<char16_t>(b);
            if (cd == (iconv_t)-1 || Undefined(static_cast<unsigned char>(b))) continue;
            char in = static_cast<char>(b);
            char out[4] = {};
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            // Resets the converter's state before each byte, so one byte's conversion cannot
            // affect the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // The entry is kept only when exactly one UTF-16 unit came out: 2 of the 4 output
            // bytes are used. The unit is assembled from those two bytes as little-endian.
            if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && ol == 2)
                toUnicode[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
        }
        if (cd != (iconv_t)-1) iconv_close(cd);
    }
};

const Tables& T()
{
    // A function-local static, so the table is built once, by whichever call comes first.
    static const Tables t;
    return t;
}
} // namespace

QString FromAnsi(const QByteArray& bytes)
{
    const Tables& t = T();
    QString s;
    s.resize(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) s[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return s;
}

QByteArray ToAnsi(const QString& text)
{
    const Tables& t = T();
    QByteArray out;
    out.resize(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            b = static_cast<char>(c);
        } else {
            // A character found nowhere in this range keeps the '?'.
            for (int v = 0x80; v < 0xA0; ++v)
                if (t.toUnicode[v] == c) { b = static_cast<char>(v); break; }
        }
        out[i] = b;
    }
    return out;
}

} // namespace vcl
