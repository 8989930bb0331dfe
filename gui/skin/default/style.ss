QWidget {
    background-color: #WindowBack;
    color: #StaticText;
}
QToolTip {
    background-color: #InputBack;
    color: #StaticText;
    border: 1px solid #Border;
}
QPushButton, QToolButton#CommonToolButton {
    color: #ButtonText;
    border: 1px solid #Border;
    border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    padding: 3px 10px;
}
QPushButton:hover, QToolButton#CommonToolButton:hover {
    border-color: #VideoWidgetSelected;
}
QPushButton:pressed, QToolButton#CommonToolButton:pressed {
    background: #TitleBackEnd;
}
QPushButton:disabled, QToolButton#CommonToolButton:disabled {
    color: #Border;
}
QLineEdit, QComboBox, QSpinBox, QTextEdit, QPlainTextEdit {
    background-color: #InputBack;
    border: 1px solid #DarkBorder;
    color: #StaticText;
    padding: 2px 4px;
}
QLineEdit:focus, QComboBox:focus, QSpinBox:focus {
    border-color: #VideoWidgetSelected;
}
QComboBox::drop-down {
    border: none;
    width: 20px;
}
QComboBox::down-arrow {
    image: url(@skinpath/buttons/arrowdown.png);
}
QCheckBox#CommonCheckButton {
    color: #StaticText;
    background: transparent;
}
QCheckBox::indicator {
    width: 16px;
    height: 14px;
    border: 1px solid #Border;
    background-color: #InputBack;
}
/* The tab shown stands out from the others (the playback search's Local and Device). */
QTabBar::tab {
    color: #StaticText;
    background-color: #TitleBackEnd;
    border: 1px solid #Border;
    padding: 4px 14px;
}
QTabBar::tab:selected {
    background-color: #WindowBack;
    border-bottom: 3px solid #VideoWidgetSelected;
}
QTabBar::tab:!selected {
    margin-top: 3px;
}
QCheckBox::indicator:checked {
    image: url(@skinpath/buttons/checked.png);
}
/* A control that cannot be used now reads dimmed, so no one takes it for a live one. */
QWidget:disabled {
    color: #DisabledText;
}
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled, QTextEdit:disabled, QPlainTextEdit:disabled {
    color: #DisabledText;
    background-color: #WindowBack;
}
QCheckBox#CommonCheckButton:disabled {
    color: #DisabledText;
}
QCheckBox::indicator:disabled {
    background-color: #WindowBack;
}
QCheckBox::indicator:checked:disabled {
    image: url(@skinpath/buttons/checked_disabled.png);
}
/* A box that stands for several things that differ (the windows of "All"): a bar across the
   middle, neither ticked nor empty. */
QCheckBox::indicator:indeterminate {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #InputBack, stop:0.35 #InputBack,
                                stop:0.36 #StaticText, stop:0.64 #StaticText, stop:0.65 #InputBack, stop:1 #InputBack);
}
QCheckBox::indicator:indeterminate:disabled {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #WindowBack, stop:0.35 #WindowBack,
                                stop:0.36 #DisabledText, stop:0.64 #DisabledText, stop:0.65 #WindowBack, stop:1 #WindowBack);
}
QLabel#Licence {
    color: #ButtonText;
    background: transparent;
}
QDialog {
    background-color: #LoginBack;
}
QWidget#DlgTitleBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    color: #TitleTextColor;
}
QToolButton#MainTapButton {
    color: #ButtonText;
    background: transparent;
    border: none;
    padding: 2px;
}
QToolButton#MainTapButton:hover {
    background: #TitleBackBegin;
}
QToolButton#MainTapButton:checked {
    background: #WindowBack;
    border-top: 2px solid #VideoWidgetSelected;
}
QToolButton#PannelButton {
    color: #ButtonText;
    background: transparent;
    border: 1px solid transparent;
    border-radius: 6px;
}
QToolButton#PannelButton:hover {
    border-color: #VideoWidgetSelected;
    background: #TitleBackBegin;
}
QToolButton#TabCloseButton, QToolButton#ButtonUserTag, QToolButton#UserButton,
QToolButton#EditDeviceButton {
    background: transparent;
    border: none;
}
QToolButton#TabCloseButton {
    image: url(@skinpath/buttons/sys_cls.png);
}
QToolButton#TourNodeWnd {
    background: transparent;
    border: 1px solid transparent;
}
QToolButton#TourNodeWnd:hover {
    border-color: #VideoWidgetSelected;
}
QToolButton#AddTourNodeButton {
    color: #ButtonText;
    background: #TitleBackBegin;
    border: 1px dashed #Border;
    border-radius: 4px;
}
QToolButton#AddTourNodeButton:hover {
    border-color: #VideoWidgetSelected;
}
QToolButton#VToolBtn {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 3px;
}
QToolButton#VToolBtn:hover {
    border-color: #VideoWidgetSelected;
}
CVideoFrame {
    background: transparent;
}
CTileToolBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
}
QLabel#TileTitle {
    color: #StaticText;
    background: transparent;
}
QToolButton#PtzButtons {
    border: none;
    border-image: url(@skinpath/buttons/ptz_pad.png);
}
QToolButton#PtzButtons:pressed {
    border-image: url(@skinpath/buttons/ptz_pad_pressed.png);
}
QLabel#DesktopInfoForwordMovie {
    background: transparent;
}
QGroupBox {
    border: 1px solid #Border;
    border-radius: 4px;
    margin-top: 14px;
    padding-top: 6px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 10px;
    color: #TitleTextColor;
}
QScrollBar:vertical {
    background: #InputBack;
    width: 10px;
}
QScrollBar::handle:vertical {
    background: #Border;
    min-height: 20px;
    border-radius: 4px;
}
QScrollBar::add-line, QScrollBar::sub-line {
    height: 0px;
}
QMenu {
    background-color: #InputBack;
    border: 1px solid #Border;
}
QMenu::item:selected {
    background-color: #VideoWidgetSelected;
}
QFrame#msgbox_panel {
    background-color: #MessageBoxBack;
    border: 1px solid #Border;
    border-radius: 5px;
}
QFrame#msgbox_panel QLabel, QFrame#msgbox_panel QDialogButtonBox, QFrame#msgbox_panel QFrame#msgbox_line {
    background: transparent;
    color: #MessageBoxText;
}
QLabel#DesktopInfoLabel {
    background: transparent;
    color: #StaticText;
}
QLabel#DesktopInfoLabel[alarm="true"] {
    color: red;
}
QWidget#DeviceManagerWidget QHeaderView::section {
    background-color: #TitleBackBegin;
    color: #TitleTextColor;
}
