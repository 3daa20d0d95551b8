/*
 * Loads the thumbnails of a page of picture rows on BackgroundWork, one job per picture. A job
 * first asks the library for a stored thumbnail. Failing that, it makes one from the picture file
 * with the single Thumbnailer and tries to store it. The GUI-side callback emits thumbnailLoaded
 * with the job's row and picture id. StartPage and Cancel supersede the work, so results of
 * earlier pages are dropped.
 */
#include "ui/pictures/thumbnail_loader.h"

#include "model/picture_library.h"
#include "picture/thumbnailer.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "ui/app/bgra_image.h"

namespace fotorake
{

ThumbnailLoader::ThumbnailLoader(PictureLibrary& pictures, QObject* parent)
    : QObject(parent), pictures_(pictures), maker_(std::make_unique<Thumbnailer>())
{
}

ThumbnailLoader::~ThumbnailLoader() = default;

void ThumbnailLoader::StartPage(const std::vector<Job>& jobs, Settings settings)
{
    // Jobs take their own copy of the settings when Add queues them, so replacing settings_ here
    // leaves jobs already queued unchanged.
    work_.Supersede();
    settings_ = std::move(settings);
    for (const Job& job : jobs)
        Add(job);
}

void ThumbnailLoader::Add(Job job)
{
    // The picture record and settings are copied into the job, so it does not depend on the
    // caller's vector or on later pages.
    work_.Run([this, picture = job.picture, settings = settings_] { return Load(picture, settings); },
              [this, row = job.row, id = job.picture.id](const QImage& thumbnail)
              {
                  if (!thumbnail.isNull()) // a picture without one keeps its badge
                      emit thumbnailLoaded(row, id, thumbnail);
              });
}

void ThumbnailLoader::Cancel()
{
    work_.Supersede();
}

QImage ThumbnailLoader::Load(const PictureRecord& picture, const Settings& settings)
{
    // A stored thumbnail is used whatever size the settings ask for.
    if (const auto stored = pictures_.LoadThumbnail(picture))
        return BgraImage(stored->bitmap);
    const auto file = StoredNameToPath(settings.pictureFolder, FieldText(picture.savedName));
    // A stored name that maps to no path gives a null image, which Add's callback does not pass
    // on.
    if (!file)
        return {};
    // The maker's limits are set for each job, because jobs from different pages may ask for
    // different sizes.
    maker_->maxWidth = settings.thumbWidth;
    maker_->maxHeight = settings.thumbHeight;
    const ThumbnailBitmap* made = maker_->MakeThumbnail(*file, FieldText(picture.fileName));
    if (made == nullptr)
        return {};
    // Not stored ("Store thumbnails" off, store full, picture gone) leaves it shown for this page only.
    static_cast<void>(pictures_.StoreThumbnail(picture.id, FieldText(picture.savedName), made->bitmap));
    return BgraImage(made->bitmap);
}

} // namespace fotorake
