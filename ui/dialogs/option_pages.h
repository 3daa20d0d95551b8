#pragma once

#include "model/system_options.h"
#include "ui/dialogs/settings_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace fotorake
{

class SettingsDialog;
class NumberField;

// The three pages of the Options dialog over a working copy of the system options: each shows the
// copy's values and, at OK, checks its fields and writes them back into the copy.

class ConnectionOptionsPage final : public SettingsPage
{
    Q_OBJECT
public:
    ConnectionOptionsPage(SystemOptions& values, QWidget* parent = nullptr);
    std::optional<Failure> Exchange() override;

private:
    void UpdateProxyEnabled();

    SystemOptions& values_;
    QCheckBox* useProxy_;
    QLineEdit* address_;
    QLineEdit* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* agent_;
};

class DownloadOptionsPage final : public SettingsPage
{
    Q_OBJECT
public:
    DownloadOptionsPage(SystemOptions& values, QWidget* parent = nullptr);
    std::optional<Failure> Exchange() override;

private:
    SystemOptions& values_;
    NumberField* threads_;
    NumberField* timeout_;
    NumberField* delay_;
    NumberField* retry_;
    QCheckBox* noCookie_;
    NumberField* pageMegabytes_;
    NumberField* freeSpace_;
};

class BrowserOptionsPage final : public SettingsPage
{
    Q_OBJECT
public:
    BrowserOptionsPage(SystemOptions& values, QWidget* parent = nullptr);
    std::optional<Failure> Exchange() override;

private:
    SystemOptions& values_;
    NumberField* perPage_;
    QCheckBox* autoSelect_;
    QCheckBox* saveThumb_;
    QButtonGroup* fit_;
    QLineEdit* externalViewer_;
};

// The Options dialog's three pages, in their order, over the working copy of the system options.
void AddSystemOptionPages(SettingsDialog& dialog, SystemOptions& working);

} // namespace fotorake
