/*
 * Sends each question to the operator either to an installed handler or to a modal QMessageBox.
 * The handler lives in a function-local static, so it exists on first use, whenever that comes.
 */
#include "platform/Ask.h"

#include <QMessageBox>

namespace korva {
namespace {
std::function<AskAnswer(const AskRequest&)>& Handler() {
    static std::function<AskAnswer(const AskRequest&)> handler;
    return handler;
}

QMessageBox::Icon ToIcon(AskIcon icon) {
    switch (icon) {
        case AskIcon::Error:
            return QMessageBox::Critical;
        case AskIcon::Warning:
            return QMessageBox::Warning;
        case AskIcon::Question:
            return QMessageBox::Question;
        case AskIcon::Information:
            // Information ends up with QMessageBox::Information.
            break;
    }
    return QMessageBox::Information;
}
}  // namespace

AskAnswer Ask(const AskRequest& request) {
    // Any non-empty handler answers instead, and no box is shown.
    if (Handler()) return Handler()(request);
    QMessageBox box(ToIcon(request.icon), request.caption, request.text,
                    request.buttons == AskButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                            : QMessageBox::Ok,
                    request.parent);
    // Any result other than Ok, including closing the box, is taken as Cancel.
    return box.exec() == QMessageBox::Ok ? AskAnswer::Ok : AskAnswer::Cancel;
}

void SetAskHandler(std::function<AskAnswer(const AskRequest&)> handler) {
    Handler() = std::move(handler);
}

}  // namespace korva
