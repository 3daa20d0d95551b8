#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "picture/decoded_picture.h"
#include "picture/decoder_process.h"
#include "platform/helper_pool.h"

namespace fotorake
{

struct DecoderPoolOptions
{
    std::filesystem::path program; // fotorake-decoder
    std::size_t maxHelpers = 1;    // one per thread that decodes at once
    // From starting a helper to its greeting.
    std::chrono::milliseconds startTimeout{10000};
    // From handing a picture over to the end of its answer; the helper's own processor-time cap (20 s)
    // ends a decoder caught in a loop before this.
    std::chrono::milliseconds wait{30000};
};

// The confined decoders of one user of pictures (a run's workers, a view of the window). A helper is
// started when a picture first needs one and none is free, at most maxHelpers of them; it decodes one
// picture at a time and lives on for the next. One that dies, overruns or answers out of step costs that
// picture (HelperDied) and is replaced by a fresh one when next needed. When no helper can be started at
// all, the pool reports it once and from then on decodes nothing (Unsupported). It also reports, once
// each, a helper stopped by its system-call filter and helpers that run without one. Safe to use from many
// threads.
class DecoderPool
{
public:
    using Reporter = std::function<void(const std::string& message)>;

    explicit DecoderPool(DecoderPoolOptions options, Reporter report = {});
    // Ends every helper. No picture may be in decoding.
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    // Decodes one picture from its bytes, as PictureDecoder::DecodeMemory does in-process.
    [[nodiscard]] DecodeResult Decode(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                      DecodedPicture& picture);

    // A helper kept by one user for a series of requests (an animation's frames); nullptr when none can
    // be started. Handed back with Release, dead or alive.
    [[nodiscard]] std::unique_ptr<DecoderProcess> Acquire() { return helpers_.Acquire(); }
    void Release(std::unique_ptr<DecoderProcess> helper) { helpers_.Release(std::move(helper)); }

    [[nodiscard]] const DecoderPoolOptions& Options() const { return options_; }
    [[nodiscard]] bool Available() const { return helpers_.Available(); }
    // Helpers running now (serving, idle or starting).
    [[nodiscard]] std::size_t HelperCount() const { return helpers_.HelperCount(); }
    // Helpers that died or were killed on a picture since the pool was made.
    [[nodiscard]] std::size_t LostHelpers() const { return helpers_.LostHelpers(); }

private:
    const DecoderPoolOptions options_;
    HelperPool<DecoderProcess> helpers_;
};

} // namespace fotorake
