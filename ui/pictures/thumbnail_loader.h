#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <QImage>
#include <QObject>

#include "model/picture_record.h"
#include "ui/app/background_work.h"

namespace fotorake
{

class PictureLibrary;
class Thumbnailer;

// The thumbnails of a picture view's page, loaded one at a time in the background: the stored one from the
// thumbnail store, else one made from the picture file (and stored when "Store thumbnails" is on). Every
// page supersedes the one before, so only the current page's thumbnails reach the view.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        int row = 0;
        PictureRecord picture;
    };
    struct Settings
    {
        std::filesystem::path pictureFolder;
        int thumbWidth = 90; // the size thumbnails are made at
        int thumbHeight = 80;
    };

    explicit ThumbnailLoader(PictureLibrary& pictures, QObject* parent = nullptr);
    // A job under way finishes first (it never waits for the GUI); its result is dropped.
    ~ThumbnailLoader() override;

    // A new page: pending jobs and results of earlier pages are dropped.
    void StartPage(const std::vector<Job>& jobs, Settings settings);
    // One more job of the current page (a picture added during a run).
    void Add(Job job);
    // Drops every pending job and every result still to come.
    void Cancel();

signals:
    // On the GUI thread, for the current page only.
    void thumbnailLoaded(int row, quint32 pictureId, const QImage& thumbnail);

private:
    [[nodiscard]] QImage Load(const PictureRecord& picture, const Settings& settings);

    PictureLibrary& pictures_;
    Settings settings_;
    // Its decoder's buffers serve every picture; the work runs one job at a time, so one maker is enough.
    std::unique_ptr<Thumbnailer> maker_;
    BackgroundWork work_{1}; // last: its jobs use the members above and end before they go
};

} // namespace fotorake
