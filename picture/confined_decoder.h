#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "picture/decoded_picture.h"
#include "picture/decoder_pool.h"
#include "picture/picture_file_buffer.h"

namespace fotorake
{

// Decodes pictures as PictureDecoder does, but in fotorake-decoder: the programs' way to turn outside
// bytes into pixels. One decoder is used by one thread at a time; it keeps its file buffer between calls.
class ConfinedDecoder
{
public:
    // Decodes through `shared`, a pool other users share; without one, through a pool of its own with one
    // helper, started at the first picture and kept for the next.
    explicit ConfinedDecoder(DecoderPool* shared = nullptr);

    [[nodiscard]] DecodeResult DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                          DecodedPicture& picture);
    [[nodiscard]] DecodeResult DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                            DecodedPicture& picture);
    [[nodiscard]] DecoderPool& Pool() { return *pool_; }

private:
    std::unique_ptr<DecoderPool> own_;
    DecoderPool* pool_;
    PictureFileBuffer file_;
};

} // namespace fotorake
