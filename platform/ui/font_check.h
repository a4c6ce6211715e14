#pragma once
// The checks a font file passes before the glyph parser sees it. The parser trusts every offset
// in the file, so a cut or damaged font would otherwise read outside its bytes.
#include <string>
#include <vector>

namespace gs {

// "" when `data` is a TrueType font whose tables lie inside it with matching checksums and
// whose parts the glyph parser reads (character map, glyph index, metrics, outlines, kerning
// pairs) stay inside their tables; otherwise what is wrong.
std::string checkFont(const std::vector<unsigned char>& data);
// Reads and checks a font file: "" or "PATH: what is wrong".
std::string checkFontFile(const std::string& path, std::vector<unsigned char>* data = nullptr);

}  // namespace gs
