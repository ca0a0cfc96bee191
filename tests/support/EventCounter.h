#pragma once
// Counts the events of one type (paints, layout requests) that reach the objects it is installed
// on, for tests that an unchanged display costs no work and a changed one shows at once.
//
//   korva::testing::EventCounter paints(QEvent::Paint);
//   widget.installEventFilter(&paints);  ...  EXPECT_EQ(paints.count, 0);

#include <QEvent>
#include <QObject>

namespace korva::testing {

class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

}  // namespace korva::testing
