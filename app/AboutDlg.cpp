/*
 * Builds a small About dialog with three mouse-selectable labels and an OK button. The version
 * label starts empty; SetVersionText fills it and VersionText reads it back.
 */
#include "app/AboutDlg.h"
#include "widgets/ControlName.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace korva {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), version_(new QLabel(this)) {
    NameControl(this, "about", 100);
    setWindowTitle(QStringLiteral("About KORVA Control Deluxe"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>KORVA Control Deluxe</b>"), this);
    // QT_VERSION_STR is a string literal, so it is joined to the text at compile time.
    auto* maker = new QLabel(QStringLiteral("Control panel for the KORVA laser projection head<br>"
                                            "Linux edition, built with Qt " QT_VERSION_STR),
                             this);
    version_->setObjectName(QStringLiteral("about.versionText"));
    for (QLabel* label : {title, maker, version_}) {
        // The text is selectable but not editable, so the operator can copy the version out.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void CAboutDlg::SetVersionText(const QString& text) {
    version_->setText(text);
    // The accessible name follows the text, so a screen reader reads the version itself.
    version_->setAccessibleName(text);
}

QString CAboutDlg::VersionText() const {
    return version_->text();
}

}  // namespace korva
