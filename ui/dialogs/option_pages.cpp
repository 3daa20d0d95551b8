/*
 * Builds the three pages of the Options dialog, each bound by reference to the same working
 * SystemOptions. Every constructor first lays out its widgets and then fills them from the working
 * copy. Exchange later reads the widgets back, checking numbers against their ranges and texts
 * against their lengths. It returns the first Failure found, or writes the values and returns
 * nothing. No page writes anything when one of its checks fails, so a rejected entry leaves the
 * copy as it was. AddSystemOptionPages creates the pages in their tab order and hands them to the
 * dialog.
 */
#include "ui/dialogs/option_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialogs/settings_dialog.h"
#include "ui/project/form_fields.h"
#include "ui/project/number_field.h"

namespace fotorake
{

namespace
{
// Turns stored text into display text: QString::fromStdString reads its argument as UTF-8, the
// same encoding toStdString writes back in Exchange.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// A number row: "label [field] unit".
NumberField* NumberRow(QWidget* box, QFormLayout* form, int id, int spinId, const QString& label, qint64 low,
                       qint64 high, const QString& unit = {})
{
    // The field belongs to box through Qt parenting and keeps its own range, which CheckNumber
    // later reads back through Low and High.
    auto* field = new NumberField(box, id, spinId, label, low, high);
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    // An empty unit adds no label, leaving only the field and the stretch.
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, box));
    // The stretch keeps the field at its own width instead of spreading it over the row.
    row->addStretch();
    auto* caption = new QLabel(label, box);
    // Making the edit the caption's buddy lets the mnemonic in label, such as the &c of "Max
    // &connections", move focus into the field.
    caption->setBuddy(field->Edit());
    form->addRow(caption, row);
    return field;
}

// Checks field against the range it was built with. target is written only when the text passes,
// so a failure leaves it unchanged.
std::optional<SettingsPage::Failure> CheckNumber(NumberField* field, std::int64_t& target)
{
    qint64 value = 0;
    if (auto failure = CheckInteger(field->Edit(), field->Low(), field->High(), value))
        return failure;
    target = value;
    return std::nullopt;
}
} // namespace

ConnectionOptionsPage::ConnectionOptionsPage(SystemOptions& values, QWidget* parent)
    : SettingsPage(parent), values_(values)
{
    setObjectName(QStringLiteral("d260"));
    auto* proxyBox = new QGroupBox(tr("Proxy Server"), this);
    useProxy_ = CheckField(proxyBox, 1006, tr("Connect to the Internet using a &proxy server"));
    address_ = TextField(proxyBox, 1091, tr("&Address:"), 32767);
    port_ = DigitsField(proxyBox, 1092, tr("Po&rt:"), 5);
    user_ = TextField(proxyBox, 1009, tr("&Username:"), 32767);
    password_ = PasswordField(proxyBox, 1008, tr("Pass&word:"), 32767);
    auto* proxyForm = new QFormLayout(proxyBox);
    // A row given only a widget spans both columns, so the check box stands without a caption.
    proxyForm->addRow(useProxy_);
    proxyForm->addRow(tr("&Address:"), address_);
    proxyForm->addRow(tr("Po&rt:"), port_);
    proxyForm->addRow(new QLabel(tr("Proxy authentication (leave blank if not required)"), proxyBox));
    proxyForm->addRow(tr("&Username:"), user_);
    proxyForm->addRow(tr("Pass&word:"), password_);

    auto* agentBox = new QGroupBox(tr("Agent Identity"), this);
    agent_ = new QComboBox(agentBox);
    agent_->setObjectName(QStringLiteral("c1090"));
    agent_->setAccessibleName(tr("Identify as:"));
    // Editable, so any identity can be typed besides the listed ones. The inner line edit gets the
    // same accessible name as the combo box.
    agent_->setEditable(true);
    agent_->lineEdit()->setAccessibleName(agent_->accessibleName());
    agent_->addItems({QStringLiteral("Fotorake 1.0"), QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows.98)"),
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows.NT 5.0)"),
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)"),
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"),
                      QStringLiteral("Anonymous")});
    auto* agentForm = new QFormLayout(agentBox);
    agentForm->addRow(tr("&Identify as:"), agent_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(proxyBox);
    layout->addWidget(agentBox);
    layout->addStretch();

    // Values are loaded only after every widget exists. setEditText shows the stored agent even
    // when it is not one of the listed items.
    useProxy_->setChecked(values_.useProxy != 0);
    address_->setText(Text(values_.proxyAddress));
    port_->setText(QString::number(values_.proxyPort));
    user_->setText(Text(values_.proxyUser));
    password_->setText(Text(values_.proxyPassword));
    agent_->setEditText(Text(values_.agent));
    // clicked fires only on user action, not on the setChecked above, so the enabled state is set
    // once by hand right after connecting.
    connect(useProxy_, &QCheckBox::clicked, this, &ConnectionOptionsPage::UpdateProxyEnabled);
    UpdateProxyEnabled();
}

void ConnectionOptionsPage::UpdateProxyEnabled()
{
    // The four proxy fields follow the check box. Disabled fields keep their text, and Exchange
    // still stores it.
    for (QWidget* field : {static_cast<QWidget*>(address_), static_cast<QWidget*>(port_), static_cast<QWidget*>(user_),
                           static_cast<QWidget*>(password_)})
        field->setEnabled(useProxy_->isChecked());
}

std::optional<SettingsPage::Failure> ConnectionOptionsPage::Exchange()
{
    // All checks run before anything is written, so a failure returns with values_ untouched. The
    // range 0 to 65535 also keeps the later cast to uint32_t lossless.
    qint64 port = 0;
    if (auto failure = CheckInteger(port_, 0, 65535, port))
        return failure;
    // Username, password and agent are each limited to 64 characters at this point, whatever their
    // fields accepted while typing.
    if (auto failure = CheckLength(user_, user_->text(), 64))
        return failure;
    if (auto failure = CheckLength(password_, password_->text(), 64))
        return failure;
    // For an editable combo box, currentText is the typed text, so a custom identity is what gets
    // stored.
    if (auto failure = CheckLength(agent_, agent_->currentText(), 64))
        return failure;
    values_.useProxy = useProxy_->isChecked() ? 1 : 0;
    values_.proxyAddress = address_->text().toStdString();
    values_.proxyPort = static_cast<std::uint32_t>(port);
    values_.proxyUser = user_->text().toStdString();
    values_.proxyPassword = password_->text().toStdString();
    values_.agent = agent_->currentText().toStdString();
    return std::nullopt;
}

DownloadOptionsPage::DownloadOptionsPage(SystemOptions& values, QWidget* parent) : SettingsPage(parent), values_(values)
{
    setObjectName(QStringLiteral("d268"));
    auto* connectionBox = new QGroupBox(tr("Connection"), this);
    auto* form = new QFormLayout(connectionBox);
    threads_ = NumberRow(connectionBox, form, 1102, 1093, tr("Max &connections(1~50):"), 1, 50);
    timeout_ = NumberRow(connectionBox, form, 1103, 1094, tr("&Timeout(1~999):"), 1, 999, tr("seconds"));
    delay_ =
        NumberRow(connectionBox, form, 1001, 1095, tr("&Pause between connections(0~999):"), 0, 999, tr("seconds"));
    retry_ = NumberRow(connectionBox, form, 1104, 1096, tr("&Max retries(0~99):"), 0, 99);
    noCookie_ = CheckField(connectionBox, 1065, tr("Don't send or keep coo&kies"));
    form->addRow(noCookie_);
    // Our own option: how much of a page is read before the rest is cut and what was read analysed.
    auto* pagesBox = new QGroupBox(tr("Pages"), this);
    auto* pagesForm = new QFormLayout(pagesBox);
    pageMegabytes_ =
        NumberRow(pagesBox, pagesForm, 2002, 2003, tr("&Largest page read(1~1024):"), 1, 1024, QStringLiteral("MB"));
    auto* diskBox = new QGroupBox(tr("Disk space"), this);
    auto* diskForm = new QFormLayout(diskBox);
    freeSpace_ = NumberRow(diskBox, diskForm, 1016, 1097, tr("&Disk free space limit(0~999):"), 0, 999, tr("MB"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connectionBox);
    layout->addWidget(pagesBox);
    layout->addWidget(diskBox);
    layout->addStretch();

    // SetValue fills each field from the working copy; the ranges given above are enforced only
    // when Exchange runs.
    threads_->SetValue(values_.threads);
    timeout_->SetValue(values_.timeout);
    delay_->SetValue(values_.delay);
    retry_->SetValue(values_.retry);
    noCookie_->setChecked(values_.noCookie != 0);
    pageMegabytes_->SetValue(values_.pageMegabytes);
    freeSpace_->SetValue(values_.freeSpace);
}

std::optional<SettingsPage::Failure> DownloadOptionsPage::Exchange()
{
    // Results collect in a copy, so values_ changes only when all six numbers pass. The first
    // failing field ends the loop, and its Failure is returned.
    SystemOptions checked = values_;
    // Each pair binds a field to the member it fills, so one CheckNumber call handles every number
    // on the page.
    for (const auto& [field, target] :
         {std::pair{threads_, &checked.threads}, std::pair{timeout_, &checked.timeout},
          std::pair{delay_, &checked.delay}, std::pair{retry_, &checked.retry},
          std::pair{pageMegabytes_, &checked.pageMegabytes}, std::pair{freeSpace_, &checked.freeSpace}})
    {
        if (auto failure = CheckNumber(field, *target))
            return failure;
    }
    checked.noCookie = noCookie_->isChecked() ? 1 : 0;
    // The copy, with the cookie choice added, replaces the working values in one assignment.
    values_ = checked;
    return std::nullopt;
}

BrowserOptionsPage::BrowserOptionsPage(SystemOptions& values, QWidget* parent) : SettingsPage(parent), values_(values)
{
    setObjectName(QStringLiteral("d321"));
    auto* browserBox = new QGroupBox(tr("Browser"), this);
    auto* form = new QFormLayout(browserBox);
    perPage_ = NumberRow(browserBox, form, 1116, 1117, tr("Thumbnails per &page(1~500):"), 1, 500);
    autoSelect_ = CheckField(browserBox, 1065, tr("&Auto select new picture"));
    saveThumb_ = CheckField(browserBox, 1007, tr("&Store thumbnails"));
    form->addRow(autoSelect_);
    form->addRow(saveThumb_);
    auto* viewerBox = new QGroupBox(tr("Viewer"), this);
    // The group's checked id is stored directly as fitPage and handed back to ChooseRadio, so the
    // button ids and the stored values must agree.
    fit_ = RadioGroup(viewerBox, 1114, {tr("&Fit Picture"), tr("F&ull Size")});
    // Our own option: the program "Shell edit" opens a picture with.
    auto* externalBox = new QGroupBox(tr("External editor"), this);
    externalViewer_ = TextField(externalBox, 2001, tr("Program for \"Shell &edit\":"), 1023);
    auto* externalForm = new QFormLayout(externalBox);
    externalForm->addRow(tr("Program for \"Shell &edit\":"), externalViewer_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browserBox);
    layout->addWidget(viewerBox);
    layout->addWidget(externalBox);
    layout->addStretch();

    perPage_->SetValue(values_.picturesPerPage);
    autoSelect_->setChecked(values_.autoSelect != 0);
    saveThumb_->setChecked(values_.saveThumb != 0);
    ChooseRadio(fit_, static_cast<int>(values_.fitPage));
    externalViewer_->setText(Text(values_.externalViewer));
}

std::optional<SettingsPage::Failure> BrowserOptionsPage::Exchange()
{
    std::int64_t perPage = 0;
    // The thumbnail count is the only checked entry. On failure the method returns before any
    // member is written.
    if (auto failure = CheckNumber(perPage_, perPage))
        return failure;
    values_.picturesPerPage = perPage;
    values_.autoSelect = autoSelect_->isChecked() ? 1 : 0;
    values_.saveThumb = saveThumb_->isChecked() ? 1 : 0;
    // With no button checked, checkedId is -1 and the stored fitting mode is kept.
    if (fit_->checkedId() >= 0)
        values_.fitPage = fit_->checkedId();
    values_.externalViewer = externalViewer_->text().toStdString();
    return std::nullopt;
}

// All three pages share working, so each Exchange writes into the same copy. The order of the
// calls sets the order of the pages, and the connection page is titled General.
void AddSystemOptionPages(SettingsDialog& dialog, SystemOptions& working)
{
    dialog.AddPage(new ConnectionOptionsPage(working), QCoreApplication::translate("SystemOptions", "General"));
    dialog.AddPage(new DownloadOptionsPage(working), QCoreApplication::translate("SystemOptions", "Download"));
    dialog.AddPage(new BrowserOptionsPage(working), QCoreApplication::translate("SystemOptions", "Browser&Viewer"));
}

} // namespace fotorake
