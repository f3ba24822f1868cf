// ObjectEditScope: while it lives, every change to a document's objects is
// part of one undo step (see ObjectHistory). Views, dialogs and commands open
// one around each edit they make; scopes nest into one step, and a scope that
// changed nothing records nothing. Without a document, or with objects that
// keep no history, it does nothing. GUI thread only.
#pragma once

namespace kv {

class ObjectHistory;
class glimpser;

class [[nodiscard]] ObjectEditScope {
public:
    // `name` says what the step does in the Edit menu ("Move"); a static
    // string, or null to leave the naming to an inner scope.
    ObjectEditScope(glimpser* document, const char* name);
    ObjectEditScope(ObjectHistory* history, const char* name);
    ~ObjectEditScope();
    ObjectEditScope(const ObjectEditScope&) = delete;
    ObjectEditScope& operator=(const ObjectEditScope&) = delete;

private:
    ObjectHistory* m_history;
};

// The document's object history; null without one.
ObjectHistory* HistoryOf(const glimpser* document);

} // namespace kv
