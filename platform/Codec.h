#pragma once
#include <QString>
#include <string>
#include <string_view>

// The single-byte code page of the host link and of the files we write:
// Windows-1252. Wire data and file contents stay bytes; only window texts are
// QString. Characters that the code page cannot hold become '?'.
namespace Codec {
QString toUnicode(std::string_view bytes);
std::string fromUnicode(const QString& text);
// Control characters: C0, DEL and C1 (U+0080 to U+009F, which hold a
// terminal's CSI; the code page's printable 0x80 to 0x9F are other
// characters). No part of a file name may hold one.
inline bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}
}  // namespace Codec
