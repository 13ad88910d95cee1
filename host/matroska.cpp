#include "host/matroska.h"

#include "host/program_info.h"

namespace host {

namespace {

// Element IDs of EBML and Matroska (their leading bits give their own length).
constexpr uint32_t kEbml = 0x1A45DFA3;
constexpr uint32_t kEbmlVersion = 0x4286;
constexpr uint32_t kEbmlReadVersion = 0x42F7;
constexpr uint32_t kEbmlMaxIdLength = 0x42F2;
constexpr uint32_t kEbmlMaxSizeLength = 0x42F3;
constexpr uint32_t kDocType = 0x4282;
constexpr uint32_t kDocTypeVersion = 0x4287;
constexpr uint32_t kDocTypeReadVersion = 0x4285;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimestampScale = 0x2AD7B1;
constexpr uint32_t kMuxingApp = 0x4D80;
constexpr uint32_t kWritingApp = 0x5741;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackUid = 0x73C5;
constexpr uint32_t kTrackType = 0x83;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kVideo = 0xE0;
constexpr uint32_t kPixelWidth = 0xB0;
constexpr uint32_t kPixelHeight = 0xBA;
constexpr uint32_t kColourSpace = 0x2EB524;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kClusterTimestamp = 0xE7;
constexpr uint32_t kSimpleBlock = 0xA3;

constexpr uint64_t kTrackTypeVideo = 1;
constexpr uint8_t kTrack = 1;
constexpr uint8_t kKeyFrame = 0x80;
// A size of all ones in 8 bytes: "unknown", for a segment whose end is not
// known while it is written through a pipe.
constexpr uint8_t kUnknownSize[] = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

using Bytes = std::vector<uint8_t>;

void put_id(Bytes& out, uint32_t id) {
    int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
}

// A size as an EBML variable-length integer: always 8 bytes, which any
// reader takes and which fits every size.
void put_size(Bytes& out, uint64_t size) {
    out.push_back(0x01);
    for (int i = 6; i >= 0; --i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

void put_element(Bytes& out, uint32_t id, const Bytes& body) {
    put_id(out, id);
    put_size(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

void put_uint(Bytes& out, uint32_t id, uint64_t value) {
    Bytes body;
    for (int i = 7; i >= 0; --i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
    put_element(out, id, body);
}

void put_string(Bytes& out, uint32_t id, const std::string& text) { put_element(out, id, Bytes(text.begin(), text.end())); }

}  // namespace

MatroskaStream::MatroskaStream(int width, int height, const char fourcc[4])
    : width_(width), height_(height), fourcc_(fourcc, 4) {}

std::vector<uint8_t> MatroskaStream::header() const {
    Bytes ebml;
    put_uint(ebml, kEbmlVersion, 1);
    put_uint(ebml, kEbmlReadVersion, 1);
    put_uint(ebml, kEbmlMaxIdLength, 4);
    put_uint(ebml, kEbmlMaxSizeLength, 8);
    put_string(ebml, kDocType, "matroska");
    put_uint(ebml, kDocTypeVersion, 4);
    put_uint(ebml, kDocTypeReadVersion, 2);

    Bytes info;
    put_uint(info, kTimestampScale, kTickNanoseconds);
    put_string(info, kMuxingApp, "mx");
    put_string(info, kWritingApp, program_info().name);

    Bytes video;
    put_uint(video, kPixelWidth, static_cast<uint64_t>(width_));
    put_uint(video, kPixelHeight, static_cast<uint64_t>(height_));
    put_string(video, kColourSpace, fourcc_);
    Bytes track;
    put_uint(track, kTrackNumber, kTrack);
    put_uint(track, kTrackUid, kTrack);
    put_uint(track, kTrackType, kTrackTypeVideo);
    put_string(track, kCodecId, "V_UNCOMPRESSED");
    put_element(track, kVideo, video);
    Bytes tracks;
    put_element(tracks, kTrackEntry, track);

    Bytes out;
    put_element(out, kEbml, ebml);
    put_id(out, kSegment);
    out.insert(out.end(), std::begin(kUnknownSize), std::end(kUnknownSize));
    put_element(out, kInfo, info);
    put_element(out, kTracks, tracks);
    return out;
}

// Each picture in a cluster of its own, whose timestamp is the picture's: a
// block's own timestamp is relative to its cluster and only 16 bits wide.
std::vector<uint8_t> MatroskaStream::picture_framing(int64_t nanoseconds, size_t size) const {
    const uint64_t ticks = static_cast<uint64_t>((nanoseconds + kTickNanoseconds / 2) / kTickNanoseconds);
    Bytes timestamp;
    put_uint(timestamp, kClusterTimestamp, ticks);
    const Bytes block_head = {static_cast<uint8_t>(0x80 | kTrack), 0, 0, kKeyFrame};  // track, +0, flags

    Bytes out;
    put_id(out, kCluster);
    // The cluster holds the timestamp and the block: id (1), size (8), head, pixels.
    put_size(out, timestamp.size() + 1 + 8 + block_head.size() + size);
    out.insert(out.end(), timestamp.begin(), timestamp.end());
    put_id(out, kSimpleBlock);
    put_size(out, block_head.size() + size);
    out.insert(out.end(), block_head.begin(), block_head.end());
    return out;
}

}  // namespace host
