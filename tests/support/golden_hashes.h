// Golden hashes of pictures: FNV-1a 64 of a picture's width, height (each as
// four bytes, low first) and RGB bytes, kept in a text file of "NAME HEX"
// lines under a heading of '#' lines. A test compares the pictures it takes
// with the file, or rewrites the file when asked to.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace host_test {

inline uint64_t picture_hash(int width, int height, const std::vector<uint8_t>& rgb) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (int v : {width, height}) {
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(v >> shift));
    }
    for (uint8_t byte : rgb) mix(byte);
    return hash;
}

// The file's hashes by name (none when it is missing).
inline std::map<std::string, uint64_t> read_golden_hashes(const std::string& path) {
    std::map<std::string, uint64_t> goldens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        if (fields >> name >> hex) goldens[name] = std::stoull(hex, nullptr, 16);
    }
    return goldens;
}

// Writes `hashes` as the whole file, after `heading` (its '#' lines).
inline void write_golden_hashes(const std::string& path, const char* heading,
                                const std::map<std::string, uint64_t>& hashes) {
    std::ofstream out(path);
    out << heading;
    for (const auto& [name, hash] : hashes) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
        out << name << ' ' << hex << '\n';
    }
}

}  // namespace host_test
