#pragma once
// Every question the program puts to the operator goes through Ask(), so that tests can answer
// it instead of a person (SetAskHandler).

#include <QString>
#include <functional>

class QWidget;

namespace korva {

enum class AskButtons { Ok, OkCancel };
enum class AskIcon { Error, Warning, Question, Information };
enum class AskAnswer { Ok, Cancel };

struct AskRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    AskButtons buttons = AskButtons::Ok;
    AskIcon icon = AskIcon::Information;
};

// Shows a modal message box (or calls the installed handler) and returns the answer.
AskAnswer Ask(const AskRequest& request);

// Installs a handler in place of the message box; an empty function restores the box.
void SetAskHandler(std::function<AskAnswer(const AskRequest&)> handler);

}  // namespace korva
