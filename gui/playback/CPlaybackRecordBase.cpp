/*
 * Holds the facade pointer and the first window number, and gives the control bar operations empty
 * defaults, so a view overrides just the ones it supports.
 */
#include "playback/CPlaybackRecordBase.h"

CPlaybackRecordBase::CPlaybackRecordBase(IPlaybackLogic* logic, int windowBase, QWidget* parent)
    : QWidget(parent), m_logic(logic), m_windowBase(windowBase)
{
}

void CPlaybackRecordBase::onPlayOrPause(int) {}
void CPlaybackRecordBase::StopPlayback(int) {}
void CPlaybackRecordBase::onPreFrame(int) {}
void CPlaybackRecordBase::onNextFrame(int) {}
void CPlaybackRecordBase::onPlayRecord(int) {}
void CPlaybackRecordBase::onPlaybackFasted(int) {}
void CPlaybackRecordBase::onPlaybackSlowed(int) {}
