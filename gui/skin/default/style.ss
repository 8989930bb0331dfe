QWidget {
    background-color: #WindowBack;
    color: #StaticText;
}
QPushButton {
    color: #ButtonText;
    border: 1px solid #Border;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    padding: 3px 10px;
}
QPushButton:hover {
    border-color: #VideoWidgetSelected;
}
QLineEdit, QComboBox, QSpinBox {
    background-color: #InputBack;
    border: 1px solid #DarkBorder;
    color: #StaticText;
}
QDialog {
    background-color: #LoginBack;
}
