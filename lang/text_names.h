#pragma once

namespace qv::lang {

// Where one text lies in the language table: its block and its entry.
struct TextName {
    int block;
    int entry;
};

// The texts the program looks up, one name each, with the shipped English
// text beside it.

// Block 72: the window's title, captions, tooltips and the TCP log texts.
inline constexpr TextName kWindowTitle{72, 0};        // "Quorvane RS-232"
inline constexpr TextName kPortLabel{72, 1};          // "Port"
inline constexpr TextName kParametersLabel{72, 2};    // "Parameters"
inline constexpr TextName kLevelLabel{72, 3};         // "Level"
inline constexpr TextName kTerminatorLabel{72, 4};    // "Terminator"
inline constexpr TextName kBufferLabel{72, 5};        // "Buffer"
inline constexpr TextName kCtsLabel{72, 6};           // "Cts"
inline constexpr TextName kTextToSendLabel{72, 7};    // "Text to send"
inline constexpr TextName kBaudLabel{72, 8};          // "Baud"
inline constexpr TextName kHandshakeLabel{72, 9};     // "Handshake"
inline constexpr TextName kRtsCaption{72, 10};        // "Rts"
inline constexpr TextName kDtrCaption{72, 11};        // "Dtr"
inline constexpr TextName kBaudTip{72, 12};           // "Line speed in baud (bits per second)"
inline constexpr TextName kParametersTip{72, 13};     // "Parity, data bits and stop bits, ..."
inline constexpr TextName kTerminatorTip{72, 14};     // "Decimal code of the byte that ends ..."
inline constexpr TextName kLevelTip{72, 15};          // "Number of received bytes that starts ..."
inline constexpr TextName kBufferTip{72, 16};         // "Size of the port's receive buffer ..."
inline constexpr TextName kReceivedCountTip{72, 17};  // "Bytes received since the port was opened"
inline constexpr TextName kUnreadCountTip{72, 18};    // "Received bytes not yet read"
inline constexpr TextName kCodeViewTip{72, 19};       // "Show the received data as text or ..."
inline constexpr TextName kReceivedLabel{72, 20};     // "Received"
inline constexpr TextName kSerialTabCaption{72, 21};  // "RS-232"
inline constexpr TextName kClientTabCaption{72, 22};  // "TCP/IP Client"
inline constexpr TextName kServerTabCaption{72, 23};  // "TCP/IP Server"
inline constexpr TextName kRemoteIpLabel{72, 24};     // "Remote IP"
inline constexpr TextName kRemotePortLabel{72, 25};   // "Remote port"
inline constexpr TextName kHostLabel{72, 26};         // "Host"
inline constexpr TextName kLocalIpLabel{72, 27};      // "Local IP"
inline constexpr TextName kLocalPortLabel{72, 28};    // "Local port"
inline constexpr TextName kConnectionsLabel{72, 29};  // "Connections"
inline constexpr TextName kReplyToClientLabel{72, 30};  // "Reply to client"
inline constexpr TextName kLogConnected{72, 31};        // "Connected to the remote host"
inline constexpr TextName kLogSending{72, 32};          // "Sending text"
inline constexpr TextName kLogNotConnected{72, 33};     // "Not connected: nothing was sent"
inline constexpr TextName kLogDataReceived{72, 34};     // "Data received"
inline constexpr TextName kLogSendComplete{72, 35};     // "Send complete"
inline constexpr TextName kListeningOnPort{72, 36};     // "Listening on port"
inline constexpr TextName kConnectionRequest{72, 37};   // "Connection request"
inline constexpr TextName kConnectionAccepted{72, 38};  // "Connection accepted"
inline constexpr TextName kConnectionClosedBy{72, 39};  // "Connection closed by"
inline constexpr TextName kReceivedColon{72, 40};       // "Received:"
inline constexpr TextName kFrom{72, 41};                // "from"
inline constexpr TextName kAutomaticReply{72, 42};      // "Automatic reply:"
inline constexpr TextName kReplySent{72, 43};           // "Reply sent:"
inline constexpr TextName kTo{72, 44};                  // "to"

// Block 73: buttons, the code view's caption and the save prompt.
inline constexpr TextName kOpenButton{73, 0};      // "Open"
inline constexpr TextName kSendButton{73, 1};      // "Send"
inline constexpr TextName kReadButton{73, 2};      // "Read"
inline constexpr TextName kCloseButton{73, 3};     // "Close"
inline constexpr TextName kPrintButton{73, 4};     // "Print"
inline constexpr TextName kAsciiButton{73, 5};     // "ASCII"
inline constexpr TextName kCodesButton{73, 7};     // "Codes"
inline constexpr TextName kSaveButton{73, 8};      // "Save"
inline constexpr TextName kSavePrompt{73, 9};      // "File to save the received data to:"
inline constexpr TextName kConnectButton{73, 10};  // "Connect"
inline constexpr TextName kListenButton{73, 11};   // "Listen"

// Block 73 also holds what assistive technology (a screen reader) says for
// controls whose captions say nothing: the lights' states and the names of
// the boxes without a label.
inline constexpr TextName kConnectedLight{73, 12};     // "connected"
inline constexpr TextName kConnectingLight{73, 13};    // "connecting"
inline constexpr TextName kNotConnectedLight{73, 14};  // "not connected"
inline constexpr TextName kClosedLight{73, 15};        // "closed"
inline constexpr TextName kClosedByPeerLight{73, 16};  // "closed by the peer"
inline constexpr TextName kFailedLight{73, 17};        // "failed:", before the reason
inline constexpr TextName kSerialLogName{73, 18};      // "Serial port log"
inline constexpr TextName kSerialDataName{73, 19};     // "Serial data received"
inline constexpr TextName kClientLogName{73, 20};      // "Client log"
inline constexpr TextName kClientDataName{73, 21};     // "Client data received"
inline constexpr TextName kServerLogName{73, 22};      // "Server log"
inline constexpr TextName kReceivedCountName{73, 23};  // "Bytes received"
inline constexpr TextName kUnreadCountName{73, 24};    // "Bytes not yet read"

// Block 74: the serial log texts and messages.
inline constexpr TextName kLogSendBelowThreshold{74, 1};  // "Send buffer below its threshold"
inline constexpr TextName kLogDsrChanged{74, 2};          // "DSR line changed"
inline constexpr TextName kLogCdChanged{74, 3};           // "Carrier detect (CD) line changed"
inline constexpr TextName kLogEofReceived{74, 5};         // "End-of-file character (EOF) received"
inline constexpr TextName kLogBreak{74, 6};               // "Break signal received"
inline constexpr TextName kLogCtsTimeout{74, 7};          // "CTS time-out"
inline constexpr TextName kLogDsrTimeout{74, 8};          // "DSR time-out"
inline constexpr TextName kLogFramingError{74, 9};        // "Framing error"
inline constexpr TextName kLogOverrun{74, 10};            // "Port overrun: characters were lost"
inline constexpr TextName kLogCdTimeout{74, 11};          // "Carrier detect (CD) time-out"
inline constexpr TextName kLogRxOverflow{74, 12};         // "Receive buffer overflow"
inline constexpr TextName kLogParityError{74, 13};        // "Parity error"
inline constexpr TextName kLogTxFull{74, 14};             // "Send buffer full"
inline constexpr TextName kUnexpectedPortEvent{74, 15};   // "is an unexpected port event. ..."
inline constexpr TextName kOpenFailed{74, 16};            // "The port could not be opened. ..."
inline constexpr TextName kSaveFailed{74, 17};            // "The file could not be saved:"
inline constexpr TextName kNoPrinter{74, 18};             // "No printer is available. ..."
inline constexpr TextName kPrintFailed{74, 19};           // "The window could not be printed:"

}  // namespace qv::lang
