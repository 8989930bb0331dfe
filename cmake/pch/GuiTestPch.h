// Precompiled for the GUI tests: the GUI's headers, GoogleTest, and the header every GUI test
// file starts with (each file's global test environment, see UnitEnvironment.h). QTest stays
// out: its headers change with each folder's QT_TESTCASE_BUILDDIR and the Qt modules a test
// links, which a header shared by every folder cannot follow.
#pragma once

#include "GuiPch.h"

#include "qapp/UnitEnvironment.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
