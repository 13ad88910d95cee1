// Generates the emulated PC's text-mode font: the 256 characters of code page
// 437 (the PC's character set) as 8x16 bitmaps, taken from Linux console fonts
// in PSF form (gzip-compressed, as Debian ships them).
//
// Usage: make_text_font OUTPUT.cpp FONT.psf.gz...
//
// Each character is looked up by its Unicode code point in the fonts' Unicode
// tables, in the order the fonts are given: the first font that has a glyph
// for it supplies it. A character that none of them has stops the build with
// its code, so the font is never silently incomplete.
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 16;
constexpr int kCharacters = 256;

// Code page 437 in Unicode. 00h is the empty cell; 01h-1Fh and 7Fh are the
// symbols a PC shows for those codes in text mode.
constexpr char32_t kCodePage437[kCharacters] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Where a font draws a symbol under a neighbouring code point: the pointers
// of 10h and 11h are often only there as the geometric-shapes triangles.
const std::map<char32_t, char32_t> kAlternatives = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

struct Font {
    std::string path;
    int height = 0;
    std::vector<uint8_t> glyphs;             // height bytes per glyph, one byte a row
    std::map<char32_t, size_t> glyph_of;     // code point -> glyph number
};

std::optional<std::vector<uint8_t>> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    bool ok = n == 0;
    gzclose(file);
    if (!ok) return std::nullopt;
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// PSF version 1: magic 36h 04h, mode (bit 0: 512 glyphs, bits 1-2: a Unicode
// table follows), bytes per glyph; the table holds 16-bit code points per
// glyph, FFFEh starting a sequence, FFFFh ending the glyph's entry.
bool parse_psf1(const std::vector<uint8_t>& d, Font& font, std::string& error) {
    const uint8_t mode = d[2];
    font.height = d[3];
    const size_t count = (mode & 0x01) ? 512 : 256;
    const size_t table = 4 + count * font.height;
    if (!(mode & 0x06) || d.size() < table) {
        error = "a PSF1 font without a Unicode table";
        return false;
    }
    font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
    size_t glyph = 0;
    bool in_sequence = false;
    for (size_t at = table; at + 1 < d.size() && glyph < count; at += 2) {
        char32_t code = d[at] | d[at + 1] << 8;
        if (code == 0xFFFF) {
            ++glyph;
            in_sequence = false;
        } else if (code == 0xFFFE) {
            in_sequence = true;
        } else if (!in_sequence) {
            font.glyph_of.emplace(code, glyph);
        }
    }
    return true;
}

// One UTF-8 character at `at`, advancing it; 0xFFFFFFFF on a malformed byte.
char32_t utf8_next(const std::vector<uint8_t>& d, size_t& at, size_t end) {
    uint8_t lead = d[at++];
    int more = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (more < 0) return 0xFFFFFFFF;
    char32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (at >= end) return 0xFFFFFFFF;
        code = code << 6 | (d[at++] & 0x3F);
    }
    return code;
}

// PSF version 2: a header of eight 32-bit words (magic, version, header size,
// flags, glyph count, bytes per glyph, height, width); with flag bit 0 a
// Unicode table of UTF-8 follows, FEh starting a sequence, FFh ending an entry.
bool parse_psf2(const std::vector<uint8_t>& d, Font& font, std::string& error) {
    if (d.size() < 32) {
        error = "a truncated PSF2 header";
        return false;
    }
    const uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16), size = le32(d, 20);
    font.height = static_cast<int>(le32(d, 24));
    const uint32_t width = le32(d, 28);
    const size_t table = header + static_cast<size_t>(count) * size;
    if (width != 8 || size != static_cast<uint32_t>(font.height) || !(flags & 1) || d.size() < table) {
        error = "not an 8-dot PSF2 font with a Unicode table";
        return false;
    }
    font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(table));
    size_t glyph = 0;
    size_t at = table;
    while (at < d.size() && glyph < count) {
        if (d[at] == 0xFF) {
            ++glyph;
            ++at;
        } else if (d[at] == 0xFE) {
            while (at < d.size() && d[at] != 0xFF) ++at;  // sequences are not single characters
        } else {
            char32_t code = utf8_next(d, at, d.size());
            if (code != 0xFFFFFFFF) font.glyph_of.emplace(code, glyph);
        }
    }
    return true;
}

bool load_font(const std::string& path, Font& font, std::string& error) {
    font.path = path;
    auto data = read_gzip(path);
    if (!data) {
        error = "cannot read it";
        return false;
    }
    const std::vector<uint8_t>& d = *data;
    bool parsed = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        parsed = parse_psf1(d, font, error);
    } else if (d.size() >= 4 && le32(d, 0) == 0x864AB572) {
        parsed = parse_psf2(d, font, error);
    } else {
        error = "not a PSF font";
    }
    if (parsed && font.height != kRows) {
        error = "glyphs are " + std::to_string(font.height) + " rows high, not " + std::to_string(kRows);
        parsed = false;
    }
    return parsed;
}

const uint8_t* find_glyph(const std::vector<Font>& fonts, char32_t code) {
    for (const Font& font : fonts) {
        auto found = font.glyph_of.find(code);
        if (found != font.glyph_of.end()) return &font.glyphs[found->second * kRows];
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_text_font OUTPUT.cpp FONT.psf.gz...\n");
        return 2;
    }
    std::vector<Font> fonts(static_cast<size_t>(argc - 2));
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!load_font(argv[i], fonts[static_cast<size_t>(i - 2)], error)) {
            std::fprintf(stderr, "make_text_font: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    std::string out =
        "// Generated by tools/make_text_font from the console fonts:\n";
    for (int i = 2; i < argc; ++i) out += "//   " + std::string(argv[i]) + "\n";
    out += "// Do not edit: the build makes it again.\n#include \"emu/text_font.h\"\n\n"
           "namespace emu {\n\nconst uint8_t kTextFont[kTextFontCharacters][kTextFontRows] = {\n";
    for (int c = 0; c < kCharacters; ++c) {
        static const uint8_t kEmpty[kRows] = {};
        char32_t code = kCodePage437[c];
        const uint8_t* glyph = code == 0 ? kEmpty : find_glyph(fonts, code);
        if (!glyph) {
            auto alternative = kAlternatives.find(code);
            if (alternative != kAlternatives.end()) glyph = find_glyph(fonts, alternative->second);
        }
        if (!glyph) {
            std::fprintf(stderr, "make_text_font: no font given has character %02Xh (U+%04X)\n", c,
                         static_cast<unsigned>(code));
            return 1;
        }
        char line[160];
        int n = std::snprintf(line, sizeof line, "    {");
        for (int row = 0; row < kRows; ++row) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "0x%02X%s", glyph[row],
                               row + 1 < kRows ? ", " : "");
        }
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "},  // %02Xh U+%04X\n", c,
                      static_cast<unsigned>(code));
        out += line;
    }
    out += "};\n\n}  // namespace emu\n";

    // Written under a temporary name and renamed: a failed build leaves no half file.
    const std::string path = argv[1];
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "make_text_font: %s: %s\n", temp.c_str(), std::strerror(errno));
        return 1;
    }
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "make_text_font: %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
