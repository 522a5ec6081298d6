#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace quildor::shell {

// Where a box opens over its owner, frames included: centred on the owner's
// frame `owner`. Where the screen's free area `screen` has no room for it
// there, it is made smaller round the same centre, down to `minimum`, and
// only a box at its smallest is moved, just onto the screen.
QRect CentredPlacement(const QRect& owner, const QSize& size, const QSize& minimum, const QRect& screen);

// A top-level window's frame on the screen, as the window manager has it.
QRect FrameGeometry(const QWidget* window);

// The top-left corner of a box's frame, given the frame's size.
using FramePlace = std::function<QPoint(const QSize& frame)>;

// Puts the top-level `box` where `place` says and keeps it there until the
// window manager has framed it there: a box is placed before it is shown,
// when its frame is not known yet, and a window manager may place it where
// it likes, or not at all where its frame turns out larger than guessed.
// Once the box stands where it should (or after a few tries) it is left to
// the user, who may move it. A box that changes its size places itself
// again by calling this once more.
void HoldPlace(QWidget* box, FramePlace place);

// The place that centres a box's frame on the frame of `owner`'s window,
// on the owner's screen.
FramePlace CentredOver(const QWidget* owner);

}  // namespace quildor::shell
