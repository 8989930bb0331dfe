// Precompiled for the GUI tests: the GUI's headers, QTest and GoogleTest, and the header every
// GUI test file starts with (each file's global test environment, see UnitEnvironment.h).
#pragma once

#include "GuiPch.h"

#include "qapp/UnitEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
