#include "ui/pictures/thumbnail_loader.h"

#include "model/picture_library.h"
#include "picture/thumbnailer.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "ui/app/bgra_image.h"
#include "ui/pictures/picture_page_model.h"

ThumbnailLoader::ThumbnailLoader(PictureLibrary& pictures, QObject* parent) : QObject(parent), pictures_(pictures)
{
    thread_ = std::thread([this] { Run(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

std::uint64_t ThumbnailLoader::StartPage(std::vector<Job> jobs, Settings settings)
{
    std::uint64_t generation = 0;
    {
        const std::lock_guard guard(lock_);
        generation = ++generation_;
        settings_ = std::move(settings);
        jobs_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    wake_.notify_one();
    return generation;
}

void ThumbnailLoader::Add(Job job)
{
    {
        const std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThumbnailLoader::Cancel()
{
    const std::lock_guard guard(lock_);
    ++generation_;
    jobs_.clear();
}

std::uint64_t ThumbnailLoader::Generation() const
{
    const std::lock_guard guard(lock_);
    return generation_;
}

void ThumbnailLoader::Run()
{
    Thumbnailer maker; // its decoder's buffers serve every picture of the thread
    for (;;)
    {
        Job job;
        Settings settings;
        std::uint64_t generation = 0;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            settings = settings_;
            generation = generation_;
        }
        QImage thumbnail;
        try
        {
            thumbnail = Load(job.picture, settings, maker);
        }
        catch (const std::bad_alloc&)
        {
            continue; // the badge stays
        }
        if (!thumbnail.isNull() && Generation() == generation)
            emit thumbnailLoaded(generation, job.row, job.picture.id, thumbnail);
    }
}

QImage ThumbnailLoader::Load(const PictureRecord& picture, const Settings& settings, Thumbnailer& maker)
{
    if (const auto stored = pictures_.LoadThumbnail(picture))
        return BgraImage(stored->bitmap);
    const auto file = StoredNameToPath(settings.pictureFolder, FieldText(picture.savedName));
    if (!file)
        return {};
    maker.maxWidth = settings.thumbWidth;
    maker.maxHeight = settings.thumbHeight;
    const ThumbnailBitmap* made = maker.MakeThumbnail(*file, FieldText(picture.fileName));
    if (made == nullptr)
        return {};
    // Not stored ("Store thumbnails" off, store full, picture gone) leaves it shown for this page only.
    static_cast<void>(pictures_.StoreThumbnail(picture.id, FieldText(picture.savedName), made->bitmap));
    return BgraImage(made->bitmap);
}
