#pragma once

#include "image/modify_ddr_bin.h"

#include <QList>
#include <QString>
#include <optional>

// One name of a three-way carry: its value in the old release, the board's image and the new
// release; no value where that image lacks the name.
struct CarryEntry {
    QString name;
    std::optional<QString> old_value;
    std::optional<QString> board_value;
    std::optional<QString> new_value;
};

// How conflicts are settled: not at all (the carry stops), or all one way.
enum class CarryPrefer { None, Board, Release };

// A board's tuning carried from an old maker release onto a new one. The board's changes are
// the names whose value BOARD holds differently from OLD, or that OLD lacks; a name BOARD
// lacks is no change, as an edit never takes a name out of an image.
struct CarryMerge {
    // NEW's set with every carried value; conflicts keep NEW's value.
    DdrParamSet merged;
    QList<CarryEntry> carried;       // NEW kept OLD's value: the board's is put in
    QList<CarryEntry> already_there; // NEW holds the board's value already
    // The maker's changes under names the board left alone: changed, added or removed.
    QList<CarryEntry> release_kept;
    // NEW changed the name to another value, or does not have it.
    QList<CarryEntry> conflicts;

    // `merged` with the conflicts settled: the board's value on each conflict NEW has, for
    // Board; a name NEW lacks is never added back.
    DdrParamSet settled(CarryPrefer prefer) const;
};

// Values compare by effective_value::same_value, so 0x10 equals 16.
CarryMerge carry_merge(const DdrParamSet& old_release, const DdrParamSet& board,
                       const DdrParamSet& new_release);
