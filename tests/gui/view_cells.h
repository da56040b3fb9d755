#pragma once

// What the device views show, read cell by cell through their models.

#include <QtWidgets/QAbstractItemView>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QVariant>

inline int rowCount(const QAbstractItemView* view) {
    return view->model()->rowCount();
}

inline QVariant cellData(const QAbstractItemView* view, int row, int column, int role = Qt::DisplayRole) {
    return view->model()->index(row, column).data(role);
}

// Whether the cell shows anything at all: a list cell with a text, or a card.
inline bool hasCell(const QAbstractItemView* view, int row, int column) {
    return cellData(view, row, column).isValid();
}

inline QString cellText(const QAbstractItemView* view, int row, int column) {
    return cellData(view, row, column).toString();
}
