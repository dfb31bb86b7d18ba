// The record view of the database window: one row per field with a label
// (id 1100 + i) and an edit (id 1000 + i), scrolled by whole rows of 30
// pixels vertically and by 8-pixel units horizontally.  It handles the
// cell-cursor commands 1301..1308 of the accelerators.
#pragma once

#include <QAbstractScrollArea>
#include <QValidator>
#include <vector>

#include "platform/ui/commands.h"

class QLabel;
class QLineEdit;

namespace elvano::database::ui {

// The picture check of date edits: "##.##.####" or the empty date "  .  .",
// the separators filled in as the user types through them.
class DatePicture : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Logical fields: whatever is typed becomes upper case.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

struct FieldLayout {
    QString name;
    char type;
    int length;
};

class RecordView : public QAbstractScrollArea, public platform::ui::CommandTarget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 30;
    static constexpr int UnitWidth = 8;

    RecordView(QWidget* parent, platform::ui::CommandTarget* owner, const std::vector<FieldLayout>& fields);

    int fieldCount() const { return int(edits_.size()); }
    QLineEdit* edit(int i) const { return edits_.at(std::size_t(i - 1)); }
    QLabel* label(int i) const { return labels_.at(std::size_t(i - 1)); }
    void setTexts(const std::vector<QString>& texts);
    std::vector<QString> texts() const;

    int currentField() const { return current_; }
    // Focuses edit i (1-based) with its whole text selected.
    void focusField(int i);
    void focusCurrentField() { focusField(current_); }

    int rowOffset() const;   // first visible row, from 0
    int unitOffset() const;  // horizontal offset in units of 8 pixels

    platform::ui::CommandTarget* parentTarget() const override { return owner_; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updateScrollBars();
    void placeCanvas();
    void ensureVisible(int i);

    platform::ui::CommandTarget* owner_;
    QWidget* canvas_;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> edits_;
    int current_ = 1;
    int widestChars_ = 0;
};

}  // namespace elvano::database::ui
