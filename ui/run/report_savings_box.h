#pragma once

#include <filesystem>

#include <QGroupBox>

class QLabel;

namespace fotorake
{

class PictureLibrary;

// The part of the Report tab on what the project spared: the bandwidth its profiles saved by refusing
// pictures from their first bytes, and how many groups of look-alike pictures it holds.
class ReportSavingsBox final : public QGroupBox
{
    Q_OBJECT
public:
    explicit ReportSavingsBox(QWidget* parent = nullptr);

    // Reads the figures again; without a library there are no groups to count.
    void Refresh(const std::filesystem::path& pictureFolder, const PictureLibrary* pictures);

private:
    QLabel* bandwidthSaved_;
    QLabel* similarGroups_;
};

} // namespace fotorake
