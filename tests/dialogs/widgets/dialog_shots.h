// Helpers of the dialog widget tests: a control by object name, the checks
// that every visible control lies inside its window and that no two overlap,
// and a screenshot kept in the build's "shots" folder for a person to look
// at.
#pragma once

#include "support/test_paths.h"
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

template <class T> T& control(QWidget& window, const char* name)
{
    T* c = window.findChild<T*>(name);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

// Every visible control lies inside the window, none cut off.
inline void ExpectNothingCutOff(QWidget& window)
{
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(window.rect().contains(inWindow))
            << child->objectName().toStdString() << " " << child->metaObject()->className();
    }
}

// No two visible controls with the same parent overlap.
inline void ExpectNoOverlap(QWidget& window)
{
    QList<QWidget*> parents = window.findChildren<QWidget*>();
    parents.prepend(&window);
    for (QWidget* parent : parents) {
        std::vector<QWidget*> shown;
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !w->isWindow())
                shown.push_back(w);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->metaObject()->className() << " " << shown[i]->objectName().toStdString()
                    << " / " << shown[j]->metaObject()->className() << " "
                    << shown[j]->objectName().toStdString();
    }
}

inline void SaveShot(QWidget& window, const std::string& name)
{
    const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    window.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace kvtest
