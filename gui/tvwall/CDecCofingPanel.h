// The TV-wall decoder window (function 36): decoders placed on a virtual wall, kept per user
// as named schemes in DecoderXml.xml, and the output box of a decoder onto whose windows
// cameras are dropped. Choosing, editing or saving a scheme sends nothing to a decoder.
#pragma once

#include <QFrame>

#include <memory>

class CDeviceTrees;
class ITvWallLogic;
class CDecoderDisplayBox;
class CDigiChannelCfgPanel;
class CDrawerBox;
class CMyFilterTreeView;
class CXmlDecoderPreProgramManager;
class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class QTVWallScene;
struct PreProgram;

class CDecCofingPanel : public QFrame
{
    Q_OBJECT
public:
    // `devices` gives the decoder and camera trees and, to the output window, the cameras' names.
    CDecCofingPanel(ITvWallLogic* logic, CDeviceTrees& devices, QWidget* parent = nullptr);
    ~CDecCofingPanel() override;

    // Whether a scheme already bears exactly this name (case-sensitive).
    bool isSchemeNameExisting(const QString& name) const;

    void setVisible(bool visible) override;

    // Parts the tests and the shots reach.
    QComboBox* schemeBox() const { return m_comboBox; }
    QPushButton* newButton() const { return m_btnNew; }
    QPushButton* modifyButton() const { return m_btnModify; }
    QPushButton* deleteButton() const { return m_btnDelete; }
    QPushButton* saveButton() const { return m_btnSave; }
    QGraphicsView* wallView() const { return m_view; }
    QTVWallScene* wallScene() const { return m_scene; }
    CMyFilterTreeView* decoderTree() const { return m_decoderTree; }
    CMyFilterTreeView* cameraTree() const { return m_cameraTree; }
    CDrawerBox* drawer() const { return m_drawer; }
    CDecoderDisplayBox* displayBox() const { return m_displayBox; }
    CDigiChannelCfgPanel* digiChannelPanel() const { return m_digiPanel; }
    CXmlDecoderPreProgramManager* store() const { return m_store.get(); }
    PreProgram* currentPreProgram() const;
    bool isEditing() const { return m_editing; }
    bool isUnsaved() const { return m_unsaved; }
    int menuDecoder() const { return m_menuDecoder; }

public slots:
    void onTreeItemPressed(QTreeWidgetItem* item);
    void onTreeDecoderShow();
    void onTreeDecoderConfig();
    void onRemoveWnd();
    void onMenuTriggered(QAction* action);
    void onNewScheme();
    void onModify(bool bModify);
    void onModify() { onModify(true); }
    void onRemoveScheme();
    void onSaveLayout();
    void onSavePreProgram(bool bHandle);
    void onSavePreProgram() { onSavePreProgram(true); }
    void onComboScheme(int nIndex);
    void onShowDecoderDisplay(long decId);
    void onShowDigiChlCfg(long decId);
    void onShowDecRightMenu(long decId, int nAuto);
    void onShowDecRightMenu(long decId) { onShowDecRightMenu(decId, 1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kDisplayBoxWidth = 800;
    static constexpr int kDisplayBoxHeight = 600;

    void loadSchemes();
    // Puts the output box over the wall, inside the wall and the screen.
    void placeDisplayBox();
    void showButtons(bool newModifyDelete, bool save);
    void leaveEditing();
    // Writes the store; tells the operator once when an unreadable old file was kept aside.
    void saveStore();
    void noteBackup();

    CDrawerBox* m_drawer = nullptr;
    QLabel* m_lbScheme = nullptr;
    QComboBox* m_comboBox = nullptr;
    QGraphicsView* m_view = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnModify = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnSave = nullptr;

    CMyFilterTreeView* m_decoderTree = nullptr;
    CMyFilterTreeView* m_cameraTree = nullptr;
    QTVWallScene* m_scene = nullptr;
    CDecoderDisplayBox* m_displayBox = nullptr;
    CDigiChannelCfgPanel* m_digiPanel = nullptr;
    bool m_panelWasVisible = false;
    std::unique_ptr<CXmlDecoderPreProgramManager> m_store;
    int m_menuDecoder = -1;
    // The scheme on the wall, by id: a record freed by the store is never reached through it.
    int m_currentId = 0;
    bool m_hasCurrent = false;
    bool m_unsaved = false;
    bool m_editing = false;
    bool m_openForEditing = false;
    ITvWallLogic* m_logic;
    CDeviceTrees& m_devices;
};
