#pragma once

#include <QWidget>

#include "model/profile_record.h"

class QCheckBox;
class QLineEdit;

namespace fotorake
{

class CaptionBar;

// The profile editor, shown in place of the tabbed views while the project window is on Profiles.
// Enter moves to the next field.
class ProfileEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileEditor(QWidget* parent = nullptr);

    void LoadProfile(const ProfileRecord& record);
    // The shown values in record form; the caller sets the id.
    [[nodiscard]] ProfileRecord StoreProfile();
    void SetCaption(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Number;
    struct Switch;
    void UpdateAnimationEnabled();

    CaptionBar* caption_;
    QLineEdit* minSize_;
    QLineEdit* maxSize_;
    QLineEdit* minDepth_;
    QLineEdit* maxDepth_;
    QLineEdit* minWidth_;
    QLineEdit* maxWidth_;
    QLineEdit* minHeight_;
    QLineEdit* maxHeight_;
    QLineEdit* minDpi_;
    QLineEdit* maxDpi_;
    QCheckBox* getGif_;
    QCheckBox* onlyAnimatedGif_;
    QCheckBox* getBmp_;
    QCheckBox* getTif_;
    QCheckBox* getWmf_;
    QCheckBox* getPcx_;
    QCheckBox* getPng_;
    QCheckBox* getJpg_;
    QCheckBox* getMpg_;
    QCheckBox* getAvi_;
    QCheckBox* getRm_;
    QCheckBox* getAsf_;
    QCheckBox* getWebp_;
    QCheckBox* getAvif_;
    QCheckBox* getSvg_;
    QCheckBox* onlyAnimations_;
    ProfileRecord buffer_;
};

} // namespace fotorake
