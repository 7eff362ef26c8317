// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where graph windows are made: each in the main window's MDI area, all sharing the
// annotation counter and the annotation tool the user picked.
#include "AnnotationState.h"
#include "TfrmGraph.h"

namespace qx {

struct WindowContext;

class GraphWindows {
public:
    explicit GraphWindows(WindowContext &context) : m_context(context) {}

    WindowContext &context() { return m_context; }
    AnnotationState &annotations() { return m_annotations; }

    // A graph window of any kind.
    TfrmGraph *create(GraphKind kind, const QString &caption);
    // The same with a caption that follows the interface language (see TfrmGraph::setCaption).
    TfrmGraph *create(GraphKind kind, const char *captionSource, const QString &suffix = {});
    // The real-time window, created and prepared.
    TfrmGraph *createRealTime();

private:
    WindowContext &m_context;
    AnnotationState m_annotations;
};

} // namespace qx
