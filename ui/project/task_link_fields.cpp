/*
 * Builds the three group boxes of a task's followed-links settings and converts the level choice
 * to and from one signed number. The number is 0 for the start page alone, -1 for every level, and
 * a positive count for that many levels beyond the start page. The constructor builds the boxes
 * and their layout, ShowLevels and ChosenLevels move a value in and out, and UpdateCountEnabled
 * keeps the count box usable only while "This page and" is chosen.
 */
#include "ui/project/task_link_fields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/project/form_fields.h"

namespace fotorake
{

namespace
{
QStringList Locations()
{
    return {QCoreApplication::translate("TaskLinkFields", "Within current directory"),
            QCoreApplication::translate("TaskLinkFields", "Within current site"),
            QCoreApplication::translate("TaskLinkFields", "Within current domain"),
            QCoreApplication::translate("TaskLinkFields", "Anywhere")};
}
// These values are also the button ids in the levels group, one per label in label order, and
// checkedId is compared against them.
enum LevelChoice
{
    kThisPageOnly = 0,
    kThisPageAnd = 1,
    kAllLevels = 2,
};
} // namespace

TaskLinkFields::TaskLinkFields(QWidget* parent, const QString& levelTitle, const QString& pageTitle,
                               const QString& pictureTitle)
{
    levelBox = new QGroupBox(levelTitle, parent);
    levels = RadioGroup(levelBox, 1047,
                        {QCoreApplication::translate("TaskLinkFields", "This page only"),
                         QCoreApplication::translate("TaskLinkFields", "This page and"),
                         QCoreApplication::translate("TaskLinkFields", "All levels")});
    const QString levelsUnit = QCoreApplication::translate("TaskLinkFields", "level(s)");
    count = DigitsField(levelBox, 1051, levelsUnit, 3);
    count->setMaximumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // The count sits between "This page and" and "level(s)".
    auto* levelLayout = static_cast<QVBoxLayout*>(levelBox->layout());
    auto* countRow = new QHBoxLayout;
    // The button leaves the vertical layout and returns inside a row at its own index, so the
    // three choices keep their top-to-bottom order.
    QAbstractButton* andButton = levels->button(kThisPageAnd);
    levelLayout->removeWidget(andButton);
    countRow->addWidget(andButton);
    countRow->addWidget(count);
    countRow->addWidget(new QLabel(levelsUnit, levelBox));
    countRow->addStretch();
    levelLayout->insertLayout(kThisPageAnd, countRow);
    scripts =
        CheckField(levelBox, 1050, QCoreApplication::translate("TaskLinkFields", "Run page &scripts to find links"));
    levelLayout->addWidget(scripts);

    pageBox = new QGroupBox(pageTitle, parent);
    pageScope = RadioGroup(pageBox, 1052, Locations());
    pictureBox = new QGroupBox(pictureTitle, parent);
    pictureScope = RadioGroup(pictureBox, 1056, Locations());

    // This follows user clicks only; ShowLevels calls the same update itself after it picks a
    // radio in code.
    QObject::connect(levels, &QButtonGroup::idClicked, count, [this](int) { UpdateCountEnabled(); });
    UpdateCountEnabled();
}

void TaskLinkFields::ShowLevels(std::int32_t value)
{
    // A value below -1 matches no branch and leaves the choice as it was. A value of 3 picks "This
    // page and" and writes "3" into the count.
    if (value == 0)
        ChooseRadio(levels, kThisPageOnly);
    else if (value == -1)
        ChooseRadio(levels, kAllLevels);
    else if (value > 0)
    {
        ChooseRadio(levels, kThisPageAnd);
        count->setText(QString::number(value));
    }
    UpdateCountEnabled();
}

std::int32_t TaskLinkFields::ChosenLevels(std::int32_t fallback) const
{
    // checkedId is -1 while no radio is checked, which falls to the default and returns the
    // caller's fallback.
    switch (levels->checkedId())
    {
    case kThisPageOnly:
        return 0;
    case kAllLevels:
        return -1;
    case kThisPageAnd:
        return static_cast<std::int32_t>(FieldNumber(count));
    default:
        return fallback;
    }
}

void TaskLinkFields::UpdateCountEnabled()
{
    count->setEnabled(levels->checkedId() == kThisPageAnd);
}

} // namespace fotorake
