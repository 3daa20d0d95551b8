/*
 * Decodes pictures from a file or from memory by passing the bytes to a decoder pool, either one
 * handed in or one it owns. File bytes go through a buffer kept between calls and trimmed after
 * each decode.
 */
#include "picture/confined_decoder.h"

#include "picture/decoder_program.h"

namespace fotorake
{

// own_ is made only when no shared pool is given, and pool_ then points into it; own_ is declared
// first, so it exists before pool_ takes its address.
ConfinedDecoder::ConfinedDecoder(DecoderPool* shared)
    : own_(shared == nullptr ? std::make_unique<DecoderPool>(DecoderPoolOptions{DecoderProgram()}) : nullptr),
      pool_(shared == nullptr ? own_.get() : shared)
{
}

DecodeResult ConfinedDecoder::DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                         DecodedPicture& picture)
{
    std::span<const std::uint8_t> bytes;
    if (const DecodeResult read = file_.Read(file, bytes); read != DecodeResult::Ok)
    {
        // A failed read leaves the picture empty, as a failed decode in the pool does.
        picture.bitmap.Reset(0, 0);
        picture.fullWidth = picture.fullHeight = 0;
        return read;
    }
    const DecodeResult result = pool_->Decode(bytes, request, picture);
    file_.Trim();
    return result;
}

DecodeResult ConfinedDecoder::DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                           DecodedPicture& picture)
{
    return pool_->Decode(data, request, picture);
}

} // namespace fotorake
