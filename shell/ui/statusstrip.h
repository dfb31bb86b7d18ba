// The status strip along the bottom of the frame: a bitmap band with
// dividers, and the help text of the highlighted menu item.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace elvano::shell::ui {

class StatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit StatusStrip(QWidget* parent = nullptr);
    // The help text of the highlighted menu item, at x = 210.  Drawing the
    // strip anew also clears the readout.  Invokable so that windows outside
    // the shell can write the strip.
    Q_INVOKABLE void setText(const QString& text);
    QString text() const { return text_; }
    // A window's readout (the graphics editor's values under the mouse
    // pointer), at x = 110.
    Q_INVOKABLE void setReadout(const QString& text);
    QString readout() const { return readout_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    QPixmap strip_;
    QString text_;
    QString readout_;
};

}  // namespace elvano::shell::ui
