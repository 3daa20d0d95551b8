#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <QImage>
#include <QObject>

#include "model/picture_record.h"

class PictureLibrary;
class Thumbnailer;

// The thumbnails of a picture view's page, loaded on one long-lived thread: the stored one from the
// thumbnail store, else one made from the picture file (and stored when "Store thumbnails" is on). Every
// page starts a new generation and drops the jobs of the one before; results reach the view by queued
// signal with their generation, so the view drops stale ones and never waits for the thread.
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
    // Ends the thread; a job under way finishes first (it never waits for the GUI).
    ~ThumbnailLoader() override;

    // A new page: pending jobs are dropped. The generation its results carry.
    std::uint64_t StartPage(std::vector<Job> jobs, Settings settings);
    // One more job of the current page (a picture added during a run).
    void Add(Job job);
    // Drops every pending job and every result still to come.
    void Cancel();
    [[nodiscard]] std::uint64_t Generation() const;

signals:
    // Emitted on the loader thread; connections to GUI objects are queued.
    void thumbnailLoaded(quint64 generation, int row, quint32 pictureId, const QImage& thumbnail);

private:
    void Run();
    [[nodiscard]] QImage Load(const PictureRecord& picture, const Settings& settings, Thumbnailer& maker);

    PictureLibrary& pictures_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    Settings settings_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
