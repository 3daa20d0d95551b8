#pragma once

#include <cstddef>
#include <cstdint>

namespace fotorake
{

// A picture filter profile. Stored byte for byte in the profile file, so the layout is a file format.
struct ProfileRecord
{
    char name[64];         // at most 63 characters
    std::int32_t id;       // 0 for the root profile
    std::uint32_t minSize; // bytes; 0 = no minimum
    std::uint32_t maxSize; // bytes; 0 = no maximum
    std::uint8_t minDepth; // bits per pixel
    std::uint8_t maxDepth;
    std::uint8_t padding1[2];
    std::uint32_t minWidth; // pixels
    std::uint32_t maxWidth;
    std::uint32_t minHeight;
    std::uint32_t maxHeight;
    std::uint8_t getJpg;
    std::uint8_t padding2;
    std::int16_t minDpi; // dots per inch
    std::int16_t maxDpi;
    std::uint8_t getGif;
    std::uint8_t onlyAnimatedGif;
    std::uint8_t getBmp;
    std::uint8_t getTif;
    std::uint8_t getPcx;
    std::uint8_t getPng;
    std::uint8_t getMpg;
    std::uint8_t getRm;
    std::uint8_t getAvi;
    std::uint8_t getWmf; // kept for the editors; no picture type maps to it
    std::uint8_t getAsf;
    std::uint8_t reserved1;
    // Today's formats, in bytes that profiles written before them hold as 0: such a profile takes
    // WebP and AVIF, as it takes JPEG and PNG, and leaves SVG out, as most SVGs are logos and icons.
    std::uint8_t skipWebp;       // 1: WebP refused
    std::uint8_t skipAvif;       // 1: AVIF refused
    std::uint8_t getSvg;         // 1: SVG taken
    std::uint8_t onlyAnimations; // 1: stills of every kind refused; animated GIF, WebP, APNG and AVIF taken
    std::uint8_t reserved2[4];
    std::uint8_t reserved3;
    std::uint8_t padding3;
};

static_assert(sizeof(ProfileRecord) == 124);
static_assert(offsetof(ProfileRecord, id) == 64);
static_assert(offsetof(ProfileRecord, minSize) == 68);
static_assert(offsetof(ProfileRecord, maxSize) == 72);
static_assert(offsetof(ProfileRecord, minDepth) == 76);
static_assert(offsetof(ProfileRecord, maxDepth) == 77);
static_assert(offsetof(ProfileRecord, minWidth) == 80);
static_assert(offsetof(ProfileRecord, maxWidth) == 84);
static_assert(offsetof(ProfileRecord, minHeight) == 88);
static_assert(offsetof(ProfileRecord, maxHeight) == 92);
static_assert(offsetof(ProfileRecord, getJpg) == 96);
static_assert(offsetof(ProfileRecord, minDpi) == 98);
static_assert(offsetof(ProfileRecord, maxDpi) == 100);
static_assert(offsetof(ProfileRecord, getGif) == 102);
static_assert(offsetof(ProfileRecord, onlyAnimatedGif) == 103);
static_assert(offsetof(ProfileRecord, getBmp) == 104);
static_assert(offsetof(ProfileRecord, getTif) == 105);
static_assert(offsetof(ProfileRecord, getPcx) == 106);
static_assert(offsetof(ProfileRecord, getPng) == 107);
static_assert(offsetof(ProfileRecord, getMpg) == 108);
static_assert(offsetof(ProfileRecord, getRm) == 109);
static_assert(offsetof(ProfileRecord, getAvi) == 110);
static_assert(offsetof(ProfileRecord, getWmf) == 111);
static_assert(offsetof(ProfileRecord, getAsf) == 112);
static_assert(offsetof(ProfileRecord, reserved1) == 113);
static_assert(offsetof(ProfileRecord, skipWebp) == 114);
static_assert(offsetof(ProfileRecord, skipAvif) == 115);
static_assert(offsetof(ProfileRecord, getSvg) == 116);
static_assert(offsetof(ProfileRecord, onlyAnimations) == 117);
static_assert(offsetof(ProfileRecord, reserved2) == 118);
static_assert(offsetof(ProfileRecord, reserved3) == 122);

} // namespace fotorake
