#pragma once

#include <cstddef>
#include <cstdint>

// A picture filter profile. Stored byte for byte in the profile file, so the layout is a file format.
struct _ProfileInfo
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

static_assert(sizeof(_ProfileInfo) == 124);
static_assert(offsetof(_ProfileInfo, id) == 64);
static_assert(offsetof(_ProfileInfo, minSize) == 68);
static_assert(offsetof(_ProfileInfo, maxSize) == 72);
static_assert(offsetof(_ProfileInfo, minDepth) == 76);
static_assert(offsetof(_ProfileInfo, maxDepth) == 77);
static_assert(offsetof(_ProfileInfo, minWidth) == 80);
static_assert(offsetof(_ProfileInfo, maxWidth) == 84);
static_assert(offsetof(_ProfileInfo, minHeight) == 88);
static_assert(offsetof(_ProfileInfo, maxHeight) == 92);
static_assert(offsetof(_ProfileInfo, getJpg) == 96);
static_assert(offsetof(_ProfileInfo, minDpi) == 98);
static_assert(offsetof(_ProfileInfo, maxDpi) == 100);
static_assert(offsetof(_ProfileInfo, getGif) == 102);
static_assert(offsetof(_ProfileInfo, onlyAnimatedGif) == 103);
static_assert(offsetof(_ProfileInfo, getBmp) == 104);
static_assert(offsetof(_ProfileInfo, getTif) == 105);
static_assert(offsetof(_ProfileInfo, getPcx) == 106);
static_assert(offsetof(_ProfileInfo, getPng) == 107);
static_assert(offsetof(_ProfileInfo, getMpg) == 108);
static_assert(offsetof(_ProfileInfo, getRm) == 109);
static_assert(offsetof(_ProfileInfo, getAvi) == 110);
static_assert(offsetof(_ProfileInfo, getWmf) == 111);
static_assert(offsetof(_ProfileInfo, getAsf) == 112);
static_assert(offsetof(_ProfileInfo, reserved1) == 113);
static_assert(offsetof(_ProfileInfo, skipWebp) == 114);
static_assert(offsetof(_ProfileInfo, skipAvif) == 115);
static_assert(offsetof(_ProfileInfo, getSvg) == 116);
static_assert(offsetof(_ProfileInfo, onlyAnimations) == 117);
static_assert(offsetof(_ProfileInfo, reserved2) == 118);
static_assert(offsetof(_ProfileInfo, reserved3) == 122);
