#pragma once
// Labelled fields in rows of two, or one field across the whole row: the
// field layout of the entry dialogs and of the registration card. Each field
// gets its caption above it (the caption's buddy, and the field's accessible
// name, is the label text).
//
//   auto *grid = new FieldGrid(this);
//   grid->add("First Name", first);                 // left half
//   grid->add("Last Name", last);                   // right half
//   grid->add("Company Name *", company, FieldGrid::Width::Full);

#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;

class FieldGrid : public QWidget {
    Q_OBJECT
public:
    enum class Width { Half, Full };
    // Makes the caption label of a field (default: a label named "fieldLabel").
    using CaptionMaker = std::function<QLabel *(const QString &text, QWidget *parent)>;

    explicit FieldGrid(QWidget *parent = nullptr, CaptionMaker caption = {});

    // Places `field` (reparented) under its caption in the next free place.
    void add(const QString &label, QWidget *field, Width width = Width::Half);
    // Room between the two fields of a row and between rows (16 and 12 unless set).
    void setSpacing(int horizontal, int vertical);
    // The fields in the order they were added.
    QList<QWidget *> fields() const { return m_fields; }

private:
    QGridLayout *m_grid;
    CaptionMaker m_caption;
    QList<QWidget *> m_fields;
    int m_row = 0;
    int m_column = 0;
};
