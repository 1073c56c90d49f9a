#pragma once
// The frame of the dialogs the editor has beyond its two original windows
// (the import preview, the moving feast, the find window): a title bar with
// only the close box, the windows' font, a fixed size, Esc wherever the
// focus is (a dropped-down list too), a preview that waits for a pause in
// the typing, and the keyboard handed back to the window the dialog was
// opened from.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class QFont;

namespace tavorin::ui {

// The font the program's windows are drawn in.
QFont WindowFont();

class DialogFrame : public QDialog {
    Q_OBJECT
public:
    DialogFrame(QWidget* parent, const QString& title, QSize fixedSize);
    ~DialogFrame() override;

    // Runs the dialog modal; the window active now gets the keyboard back.
    int exec() override;

    void onCancelButtonClicked();
    void onKeyPressed(int key); // sees Esc before any control does

protected:
    // `preview` runs once the fields have not changed for `delayMs`.
    void setPreview(int delayMs, std::function<void()> preview);
    void previewLater(); // a field changed: the wait starts again
    bool previewPending() const { return previewTimer_.isActive(); }
    void cancelPreview(); // previewed now: nothing is left to wait for

    // However the dialog ends, the keyboard goes back to the window it was
    // opened from: left to itself, a window manager may give the focus to
    // no window at all when a message and the dialog close one right after
    // the other.
    void done(int result) override;

private:
    QTimer previewTimer_;
    QPointer<QWidget> opener_; // the window active when the dialog was run
};

} // namespace tavorin::ui
