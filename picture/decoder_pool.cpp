#include "picture/decoder_pool.h"

#include "platform/user_text.h"

namespace fotorake
{

DecoderPool::DecoderPool(DecoderPoolOptions options, Reporter report)
    : options_(std::move(options)), report_(std::move(report))
{
}

DecoderPool::~DecoderPool() = default;

DecodeResult DecoderPool::Decode(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                 DecodedPicture& picture)
{
    picture.fullWidth = picture.fullHeight = 0;
    auto helper = Acquire();
    if (helper == nullptr)
    {
        picture.bitmap.Reset(0, 0);
        return DecodeResult::Unsupported;
    }
    const DecoderRequest asked{DecoderRequestKind::Still, request, data.size()};
    const auto answer = helper->Ask(asked, data, request.maxPixels, picture.bitmap, options_.wait);
    Release(std::move(helper));
    if (!answer || answer->result != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        return answer ? answer->result : DecodeResult::HelperDied;
    }
    picture.fullWidth = answer->fullWidth;
    picture.fullHeight = answer->fullHeight;
    return DecodeResult::Ok;
}

bool DecoderPool::Available() const
{
    const std::lock_guard lock(mutex_);
    return available_;
}

std::size_t DecoderPool::HelperCount() const
{
    const std::lock_guard lock(mutex_);
    return count_;
}

std::size_t DecoderPool::LostHelpers() const
{
    const std::lock_guard lock(mutex_);
    return lost_;
}

std::unique_ptr<DecoderProcess> DecoderPool::Acquire()
{
    std::unique_lock lock(mutex_);
    for (;;)
    {
        if (!available_)
            return nullptr;
        while (!idle_.empty())
        {
            auto helper = std::move(idle_.back());
            idle_.pop_back();
            if (helper->Ready())
                return helper;
            lock.unlock();
            Discard(std::move(helper));
            lock.lock();
        }
        if (count_ < options_.maxHelpers)
            break;
        released_.wait(lock);
    }
    ++count_;
    lock.unlock();
    std::string error;
    auto helper = DecoderProcess::Start(options_.program, options_.startTimeout, error);
    if (helper != nullptr)
    {
        if (!helper->Filtered())
            ReportOnce(unfilteredReported_, std::string(user_text::kDecodersUnfiltered));
        return helper;
    }
    lock.lock();
    --count_;
    const bool firstFailure = available_;
    available_ = false;
    lock.unlock();
    released_.notify_all();
    if (firstFailure && report_)
        report_(UserText(user_text::kNoDecoder, {error}));
    return nullptr;
}

void DecoderPool::Release(std::unique_ptr<DecoderProcess> helper)
{
    if (helper == nullptr)
        return;
    if (helper->Pid() <= 0)
    {
        {
            const std::lock_guard lock(mutex_);
            ++lost_;
        }
        Discard(std::move(helper));
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(helper));
    }
    released_.notify_one();
}

void DecoderPool::Discard(std::unique_ptr<DecoderProcess> helper)
{
    if (helper->StoppedByCallFilter())
        ReportOnce(filterStopReported_, std::string(user_text::kDecoderStopped));
    helper.reset();
    {
        const std::lock_guard lock(mutex_);
        --count_;
    }
    released_.notify_one();
}

void DecoderPool::ReportOnce(bool& reported, const std::string& message)
{
    {
        const std::lock_guard lock(mutex_);
        if (reported)
            return;
        reported = true;
    }
    if (report_)
        report_(message);
}

} // namespace fotorake
