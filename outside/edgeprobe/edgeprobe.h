// The maker's edge-detection library (EdgeProbe) as the laser generator asks it for the block
// that finds the sheet's edges before the program starts, and as the configuration sheet's Laser
// G-code page shows its parameter dialog; both hand over the one 176-byte record.
//
// This installation has no such library: the stand-in answers 1 ("cannot") and writes nothing,
// so the generator goes on without the block after its message; its dialog says it is not
// available here and answers 1 (not accepted). Tests install answers (SetEdgeProbeSource,
// SetEdgeProbeConfigSource). The record layout and the result convention bind whatever library
// takes its place.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The request the generator fills (176 bytes, little-endian, reals 64-bit; the reserved bytes
// are 0). Lengths are in the job's unit. The configuration sheet hands the parameter dialog the
// same record with the mode, the seven edge values and, at 40, 1.0 when clamp 1 is set (else 0.0);
// every other byte 0.
struct EdgeProbeRequest {
    std::int32_t mode;             // 0: edge-detection mode (FNCONF.DAT byte 149, sign-extended)
    std::int32_t reserved_4;       // 4
    double origin_x;               // 8: program origin X as the "G90G92" block writes it
    double origin_y;               // 16: program origin Y
    double sheet_x;                // 24: sheet size X
    double sheet_y;                // 32: sheet size Y
    double clamp_x[4];             // 40: the four clamp positions (0 = no clamp); configuration
                                   //     sheet: clamp_x[0] 1.0 when clamp 1 is set
    double clamp_width;            // 72: the machine's clamp width (machine record 278)
    double edge_value4;            // 80: FNCONF.DAT 162
    double edge_value5;            // 88: FNCONF.DAT 166
    double edge_value6;            // 96: FNCONF.DAT 170
    double edge_value1;            // 104: FNCONF.DAT 150
    double edge_value2;            // 112: FNCONF.DAT 154
    double edge_value3;            // 120: FNCONF.DAT 158
    std::uint8_t reserved_128[24]; // 128
    double edge_value7;            // 152: FNCONF.DAT 188
    std::uint8_t reserved_160[12]; // 160
    std::int32_t decimals;         // 172: the decimals of the job's lengths, 4 or 3
};

#pragma pack(pop)

static_assert(sizeof(EdgeProbeRequest) == 176);
static_assert(offsetof(EdgeProbeRequest, mode) == 0);
static_assert(offsetof(EdgeProbeRequest, reserved_4) == 4);
static_assert(offsetof(EdgeProbeRequest, origin_x) == 8);
static_assert(offsetof(EdgeProbeRequest, origin_y) == 16);
static_assert(offsetof(EdgeProbeRequest, sheet_x) == 24);
static_assert(offsetof(EdgeProbeRequest, sheet_y) == 32);
static_assert(offsetof(EdgeProbeRequest, clamp_x) == 40);
static_assert(offsetof(EdgeProbeRequest, clamp_width) == 72);
static_assert(offsetof(EdgeProbeRequest, edge_value4) == 80);
static_assert(offsetof(EdgeProbeRequest, edge_value5) == 88);
static_assert(offsetof(EdgeProbeRequest, edge_value6) == 96);
static_assert(offsetof(EdgeProbeRequest, edge_value1) == 104);
static_assert(offsetof(EdgeProbeRequest, edge_value2) == 112);
static_assert(offsetof(EdgeProbeRequest, edge_value3) == 120);
static_assert(offsetof(EdgeProbeRequest, reserved_128) == 128);
static_assert(offsetof(EdgeProbeRequest, edge_value7) == 152);
static_assert(offsetof(EdgeProbeRequest, reserved_160) == 160);
static_assert(offsetof(EdgeProbeRequest, decimals) == 172);

// The size of the text buffer the library writes its block into.
constexpr std::size_t kEdgeProbeTextSize = 128;

// Writes the edge-detection block of a request into `text` (room for kEdgeProbeTextSize bytes):
// 0 when it wrote one NC text ended by a zero byte, non-zero when it cannot.
int NsEdgeProbeGcode(const EdgeProbeRequest& request, char* text);

// What the stand-in answers: 1 and nothing written unless a test installs a source (nullptr: the
// stand-in's answer again). Returns the previous source.
using EdgeProbeSource = int (*)(const EdgeProbeRequest& request, char* text);
EdgeProbeSource SetEdgeProbeSource(EdgeProbeSource source);

// The edge-detection parameter dialog on a record: 0 when the user accepted and the record holds
// the new values; any other result leaves the record as it was. The stand-in shows
// kEdgeProbeNotAvailable and answers 1 unless a test installs a source (nullptr: the stand-in's
// answer again). Returns the previous source.
int NsEdgeProbeConfig(EdgeProbeRequest* block);

inline constexpr char kEdgeProbeNotAvailable[] = "Edge detection set-up is not available here.";

using EdgeProbeConfigSource = int (*)(EdgeProbeRequest* block);
EdgeProbeConfigSource SetEdgeProbeConfigSource(EdgeProbeConfigSource source);
