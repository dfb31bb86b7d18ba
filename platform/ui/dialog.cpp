/*
 * Builds a dialog from a template and lets callers work with its controls by number instead of by
 * widget. The constructor creates the widgets; setupWindow() waits for prepare(), which runs it
 * once before the dialog is first shown or scripted. Input reaches the derived class through
 * onNotify(), onScroll() and onCommand(), and filling_ marks changes made by the program so that
 * they are not reported as input. Button presses, F1, Escape and the close box meet in
 * onCommand(), and closing goes through endDialog(), which records the result.
 */
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/core/bitmaps.h"

namespace elvano::platform::ui {

namespace {
// Marked noreturn because callers go on to use the looked-up pointer without another test. A
// typical text is "dialog 250 has no control 999".
[[noreturn]] void noControl(const Dialog* d, int id)
{
    throw std::logic_error("dialog " + std::to_string(d->resourceId()) + " has no control " + std::to_string(id));
}

QString plain(const QString& s)
{
    // Static texts keep their mnemonic marks out of the visible text.
    QString r = s;
    // Doubled marks are parked as \x01 first, or the removal below would take them as well: "Save
    // && &Exit" turns into "Save & Exit".
    r.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    r.remove(QLatin1Char('&'));
    r.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return r;
}
}  // namespace

// The language is reduced to 0 or 100. It has to be known before build(), which picks the texts
// with it. setupWindow() is not called here, since a virtual call from this constructor would not
// reach the derived class.
Dialog::Dialog(QWidget* parent, const DialogTemplate& tmpl, int languageOffset)
    : QDialog(parent), tmpl_(tmpl), language_(languageOffset == platform::German ? 100 : 0)
{
    setWindowTitle(tmpl_.caption.get(language_));
    setObjectName(QStringLiteral("dialog%1").arg(resourceId()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    build();
}

Dialog::~Dialog() = default;

// Goes through the template once. A control with a negative row joins the button row at the
// bottom, the others go to their grid cell.
void Dialog::build()
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // One QButtonGroup for each group number. All radio buttons share the dialog as parent, and
    // without these groups Qt would let only one of them in the whole dialog be checked.
    QHash<int, QButtonGroup*> radioGroups;
    bool anyButtonRow = false;

    for (const ControlTemplate& c : tmpl_.controls) {
        const QString t = c.text.get(language_);
        QWidget* w = nullptr;
        const int id = c.id;
        switch (c.kind) {
        case ControlKind::Static: {
            auto* l = new QLabel(plain(t), this);
            w = l;
            break;
        }
        case ControlKind::Edit:
        case ControlKind::ReadOnlyEdit: {
            auto* e = new QLineEdit(t, this);
            e->setReadOnly(c.kind == ControlKind::ReadOnlyEdit);
            if (e->isReadOnly()) {
                // Grey like the dialog, so that nobody tries to type into it.
                QPalette pal = e->palette();
                pal.setColor(QPalette::Base, pal.color(QPalette::Window));
                e->setPalette(pal);
            }
            // textEdited reports typing only; setText() on the line edit does not raise it.
            connect(e, &QLineEdit::textEdited, this, [this, id] {
                if (!filling_) onNotify(id, Notify::Changed);
            });
            w = e;
            break;
        }
        case ControlKind::MultiEdit: {
            auto* e = new QPlainTextEdit(t, this);
            // textChanged is also raised by setPlainText(), so here filling_ is what keeps changes
            // by the program from being reported.
            connect(e, &QPlainTextEdit::textChanged, this, [this, id] {
                if (!filling_) onNotify(id, Notify::Changed);
            });
            w = e;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefButton: {
            auto* b = new QPushButton(t, this);
            // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus
            // would take the Enter key from the DefButton.
            b->setAutoDefault(false);
            b->setDefault(c.kind == ControlKind::DefButton);
            connect(b, &QPushButton::clicked, this, [this, id] { buttonClicked(id); });
            w = b;
            break;
        }
        case ControlKind::Check: {
            auto* b = new QCheckBox(t, this);
            // clicked and not toggled: a state set through setCheck() is not reported as input.
            connect(b, &QCheckBox::clicked, this, [this, id] { onNotify(id, Notify::Changed); });
            w = b;
            break;
        }
        case ControlKind::Radio: {
            auto* b = new QRadioButton(t, this);
            // A reference into the hash: the first radio button of a group finds a null entry and
            // fills it, later ones reuse it.
            auto*& g = radioGroups[c.group];
            if (!g) g = new QButtonGroup(this);
            g->addButton(b);
            connect(b, &QRadioButton::clicked, this, [this, id] { onNotify(id, Notify::Changed); });
            w = b;
            break;
        }
        case ControlKind::GroupBox: {
            // The controls a group heads sit in the grid rows below it, not
            // inside it, so a frame would stand empty under its title: the
            // group is drawn as its heading.
            auto* l = new QLabel(plain(t), this);
            l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            w = l;
            break;
        }
        case ControlKind::ListBox: {
            auto* l = new QListWidget(this);
            connect(l, &QListWidget::currentRowChanged, this, [this, id](int) {
                if (!filling_) onNotify(id, Notify::Selected);
            });
            connect(l, &QListWidget::itemDoubleClicked, this,
                    [this, id](QListWidgetItem*) { onNotify(id, Notify::DoubleClicked); });
            w = l;
            break;
        }
        case ControlKind::ComboBox: {
            auto* cb = new QComboBox(this);
            // activated is raised by the user's choice only, which is why setCurrentIndex() has to
            // notify for itself.
            connect(cb, &QComboBox::activated, this, [this, id](int) { onNotify(id, Notify::Selected); });
            w = cb;
            break;
        }
        case ControlKind::ScrollBar: {
            auto* s = new QScrollBar(Qt::Horizontal, this);
            s->setMinimumWidth(160);
            // Qt raises this signal after moving the slider position but before changing the
            // value. The proposed position goes to onScroll() and the thumb is put back first, so
            // it moves only if the handler sets a position. From value 10 with a step of 1, a
            // click on the right arrow passes LineRight and 11; a handler that does nothing leaves
            // the bar at 10.
            connect(s, &QScrollBar::actionTriggered, this, [this, s, id](int action) {
                const int before = s->value();
                Scroll move;
                switch (action) {
                case QAbstractSlider::SliderSingleStepSub: move = Scroll::LineLeft; break;
                case QAbstractSlider::SliderSingleStepAdd: move = Scroll::LineRight; break;
                case QAbstractSlider::SliderPageStepSub: move = Scroll::PageLeft; break;
                case QAbstractSlider::SliderPageStepAdd: move = Scroll::PageRight; break;
                case QAbstractSlider::SliderToMinimum: move = Scroll::Left; break;
                case QAbstractSlider::SliderToMaximum: move = Scroll::Right; break;
                case QAbstractSlider::SliderMove: move = Scroll::Thumb; break;
                default: return;
                }
                const int pos = s->sliderPosition();
                {
                    // The handler decides where the thumb goes.
                    QSignalBlocker block(s);
                    s->setValue(before);
                }
                onScroll(id, move, pos);
                // Qt takes the slider position as the new value once this slot returns, so it must
                // match what the handler has set.
                s->setSliderPosition(s->value());
            });
            w = s;
            break;
        }
        case ControlKind::Shade: {
            auto* f = new QFrame(this);
            f->setFrameShape(QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            w = f;
            break;
        }
        case ControlKind::Icon: {
            auto* l = new QLabel(this);
            l->setPixmap(programIcon().pixmap(32, 32));
            w = l;
            break;
        }
        }
        // The template counts width in average characters: 12 at 7 pixels each gives a minimum of
        // 84. With 0 the widget keeps its own minimum.
        if (c.width > 0) w->setMinimumWidth(fontMetrics().averageCharWidth() * c.width);
        if (c.row < 0) {
            buttons->addWidget(w);
            anyButtonRow = true;
        } else {
            grid->addWidget(w, c.row, c.col, c.rowSpan, c.colSpan);
        }
        // A control with a negative number is laid out but not registered, so control() cannot
        // find it.
        if (id >= 0) {
            w->setObjectName(QStringLiteral("c%1").arg(id));
            controls_.insert(id, w);
        }
    }
    if (anyButtonRow)
        outer->addLayout(buttons);
    else
        delete buttons;  // a dialog without buttons (a notice) owns no button row
}

// Does not return null for an unregistered number but throws through noControl(), and the
// accessors below rely on that.
QWidget* Dialog::control(int id) const
{
    auto it = controls_.find(id);
    if (it == controls_.end()) noControl(this, id);
    return *it;
}

// Check boxes, radio and push buttons all answer as QAbstractButton. A list gives its current
// item, or an empty string when none is current, and kinds without text, such as a scroll bar,
// give an empty string too.
QString Dialog::text(int id) const
{
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentText();
    if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentItem() ? l->currentItem()->text() : QString();
    return QString();
}

void Dialog::setText(int id, const QString& text)
{
    // Looked up before filling_ is set, so that an unknown number throws with the flag untouched.
    QWidget* w = control(id);
    filling_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setEditText(text);
    filling_ = false;
}

int Dialog::checkState(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    if (!b) noControl(this, id);
    // Has to come before isChecked(), which is true for a partly checked box as well and would
    // turn 2 into 1.
    if (auto* c = qobject_cast<QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked) return 2;
    return b->isChecked() ? 1 : 0;
}

void Dialog::setCheck(int id, int state)
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    if (!b) noControl(this, id);
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        // The third state is allowed only while it is shown. After 0 or 1 the user's clicks switch
        // between on and off.
        c->setTristate(state == 2);
        c->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    } else {
        b->setChecked(state != 0);
    }
}

void Dialog::enableControl(int id, bool enabled) { control(id)->setEnabled(enabled); }
bool Dialog::isControlEnabled(int id) const { return control(id)->isEnabled(); }
void Dialog::focusControl(int id) { control(id)->setFocus(); }

void Dialog::clearItems(int id)
{
    filling_ = true;
    if (auto* l = qobject_cast<QListWidget*>(control(id)))
        l->clear();
    else if (auto* c = qobject_cast<QComboBox*>(control(id)))
        c->clear();
    filling_ = false;
}

void Dialog::addItem(int id, const QString& item)
{
    filling_ = true;
    if (auto* l = qobject_cast<QListWidget*>(control(id)))
        l->addItem(item);
    else if (auto* c = qobject_cast<QComboBox*>(control(id)))
        c->addItem(item);
    else
        noControl(this, id);
    filling_ = false;
}

QStringList Dialog::items(int id) const
{
    QStringList r;
    if (auto* l = qobject_cast<QListWidget*>(control(id))) {
        for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    } else if (auto* c = qobject_cast<QComboBox*>(control(id))) {
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    }
    return r;
}

// Gives -1 both when nothing is selected and when the control is neither a list nor a combo box.
int Dialog::currentIndex(int id) const
{
    if (auto* l = qobject_cast<QListWidget*>(control(id))) return l->currentRow();
    if (auto* c = qobject_cast<QComboBox*>(control(id))) return c->currentIndex();
    return -1;
}

void Dialog::setCurrentIndex(int id, int index)
{
    if (auto* l = qobject_cast<QListWidget*>(control(id))) {
        l->setCurrentRow(index);  // notifies through currentRowChanged
    } else if (auto* c = qobject_cast<QComboBox*>(control(id))) {
        // Setting the index from code does not raise activated, so the notification is sent by
        // hand, even if the index is unchanged. A list reports only a real change of row.
        c->setCurrentIndex(index);
        onNotify(id, Notify::Selected);
    }
}

void Dialog::doubleClickItem(int id, int index)
{
    auto* l = qobject_cast<QListWidget*>(control(id));
    if (!l) noControl(this, id);
    // The row is selected first, so the handler of the double click finds the item as the current
    // one.
    l->setCurrentRow(index);
    onNotify(id, Notify::DoubleClicked);
}

void Dialog::setScrollRange(int id, int min, int max)
{
    auto* s = qobject_cast<QScrollBar*>(control(id));
    if (!s) noControl(this, id);
    QSignalBlocker block(s);
    // setRange() also pulls the value into the new limits: a value of 50 becomes 20 when the range
    // shrinks to 0 to 20.
    s->setRange(min, max);
}

int Dialog::scrollPos(int id) const
{
    auto* s = qobject_cast<QScrollBar*>(control(id));
    if (!s) noControl(this, id);
    return s->value();
}

void Dialog::setScrollPos(int id, int pos)
{
    auto* s = qobject_cast<QScrollBar*>(control(id));
    if (!s) noControl(this, id);
    QSignalBlocker block(s);
    s->setValue(pos);
}

// Hands the movement straight to the handler without touching the thumb; the handler moves it with
// setScrollPos() if it accepts.
void Dialog::scroll(int id, Scroll move, int thumbPos) { onScroll(id, move, thumbPos); }

// Tells whether the dialog has ended, not whether the button worked: an OK that canClose() refuses
// gives false, and so does a disabled control, which is not pressed at all.
bool Dialog::press(int id)
{
    QWidget* w = control(id);
    if (!w->isEnabled()) return false;
    buttonClicked(id);
    return ended_;
}

void Dialog::buttonClicked(int id) { onCommand(id); }

// Only OK asks canClose(); Cancel ends the dialog unconditionally. Other numbers do nothing here,
// so an override handles its own and passes the rest on.
void Dialog::onCommand(int id)
{
    if (id == IDOK) {
        if (canClose()) endDialog(IDOK);
    } else if (id == IDCANCEL) {
        endDialog(IDCANCEL);
    }
}

void Dialog::endDialog(int code)
{
    ended_ = true;
    endCode_ = code;
    // The qualified call is essential: done() is overridden to call endDialog(), and a plain
    // done(code) would recurse without end. The result is stored first, so code that runs during
    // the closing can already read it.
    QDialog::done(code);
}

void Dialog::done(int r)
{
    // Reached through QDialog's own paths (accept/reject); treat as an end.
    endDialog(r);
}

void Dialog::reject()
{
    // Escape and the window's close box act as the Cancel button.
    onCommand(IDCANCEL);
}

// Called from several places, of which the first one counts. prepared_ is set before
// setupWindow(), so a dialog shown from inside it is not set up twice.
void Dialog::prepare()
{
    if (prepared_) return;
    prepared_ = true;
    // Cleared before setupWindow() and not after it, so that a dialog which ends itself during
    // setup is still seen as ended.
    ended_ = false;
    filling_ = true;
    setupWindow();
    filling_ = false;
}

void Dialog::showModeless()
{
    prepare();
    setModal(false);
    show();
}

void Dialog::keyPressEvent(QKeyEvent* e)
{
    // F1 with a modifier key held is left to QDialog.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        onCommand(IDHELP);
        return;
    }
    QDialog::keyPressEvent(e);
}

int Dialog::widthForCaption(const QString& caption)
{
    // The title bar shows the caption in a bold face beside the icon and
    // three buttons of about the bar's height each.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Five squares of the bar's height, taken as font height plus 8, and 16 more pixels: at a font
    // height of 15 that is 5 * 23 + 16 = 131 on top of the text.
    return fm.horizontalAdvance(caption) + 5 * (fm.height() + 8) + 16;
}

void Dialog::showEvent(QShowEvent* e)
{
    // Comes before the measuring below, because setupWindow() may change the window title. After
    // showModeless() this call does nothing.
    prepare();
    // The caption is shown whole, not cut short by a narrow dialog.
    const int room = widthForCaption(windowTitle());
    // Only ever widens; a dialog that is already wide enough keeps its size.
    if (width() < room) resize(room, height());
    QDialog::showEvent(e);
}

}  // namespace elvano::platform::ui
