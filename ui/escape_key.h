#pragma once
// Esc for a whole window, seen before any of its controls, even while one of
// its combo boxes is dropped down (the drop-down is a window of its own, so a
// plain keyPressEvent would never see it). The drop-down is closed first.

#include <QObject>
#include <functional>

class QComboBox;
class QWidget;

namespace tavorin::ui {

class EscapeKeyPreview : public QObject {
    Q_OBJECT
public:
    EscapeKeyPreview(QWidget* window, std::function<void()> onEscape);
    ~EscapeKeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* droppedDownBox(QWidget* top) const;

    QWidget* window_;
    std::function<void()> onEscape_;
};

} // namespace tavorin::ui
