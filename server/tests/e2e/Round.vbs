' A late-bound automation client: every method by name through IDispatch, out arguments as the
' script's own variables (references to variants), the way on-air automation scripts call the
' server. Argument: the media folder (clip.avi plays, wide.avi is too wide, missing.avi does
' not exist), with a trailing backslash. The last line is "failures=N"; the harness checks it,
' since cscript's exit code says nothing about a script's failures.
Option Explicit
Dim failures, server, media, play, prep, list, seconds, itemSeconds, text, driver
failures = 0
media = WScript.Arguments(0)

Sub Check(ok, what)
  If ok Then
    WScript.Echo "ok   " & what
  Else
    WScript.Echo "FAIL " & what
    failures = failures + 1
  End If
End Sub

' GetState until the prepare state leaves Preparing; at most ten seconds. A busy poll: Wine's
' WScript.Sleep ends the script with an error that cscript does not print.
Sub WaitPrepared()
  Dim deadline
  deadline = Timer + 10
  Do
    server.GetState play, prep
  Loop While prep = 2 And Timer < deadline
End Sub

Set server = CreateObject("mrvairserver.MrvAirPlaybackServer")

' Before InitServer: nothing is open, and requests that need it change nothing.
play = 77 : prep = 77
server.GetState play, prep
Check play = 0 And prep = 0, "GetState before InitServer: None None (" & play & " " & prep & ")"
server.PreparePlayback media & "clip.avi"
server.StartPlayback
server.StopPlayback
server.GetState play, prep
Check play = 0 And prep = 0, "PreparePlayback, StartPlayback, StopPlayback before InitServer change nothing"
text = 77
server.GetErrorString text
Check VarType(text) = vbString And text = "", "GetErrorString before InitServer: an empty text"
driver = 77
server.GetDriverState driver
Check driver = 2, "GetDriverState: Ok (" & driver & ")"
list = 77
server.GetFileList media, list
Check VarType(list) = vbString, "GetFileList answers a text"
Check InStr(list, "clip.avi" & vbCrLf) > 0 And InStr(list, "wide.avi" & vbCrLf) > 0, _
      "GetFileList names clip.avi and wide.avi, each with CR LF: " & Replace(list, vbCrLf, " ")
itemSeconds = 77
server.GetItemDuration media & "clip.avi", itemSeconds
Check itemSeconds = 2, "GetItemDuration of clip.avi: 2 (" & itemSeconds & ")"
server.GetItemDuration media & "CLIP.AVI", seconds
Check seconds = 2, "GetItemDuration of CLIP.AVI: 2 (" & seconds & ")"
server.GetItemDuration media & "missing.avi", seconds
Check seconds = -1, "GetItemDuration of a missing file: -1 (" & seconds & ")"

' A round.
server.InitServer 32
server.GetState play, prep
Check play = 1 And prep = 1, "InitServer: Idle Idle (" & play & " " & prep & ")"
server.PreparePlayback media & "clip.avi"
WaitPrepared
Check prep = 3, "PreparePlayback clip.avi: Ready (" & prep & ")"
seconds = 77
server.GetDuration seconds
Check seconds = itemSeconds, "GetDuration: the item's duration (" & seconds & ")"
server.StartPlayback
server.GetState play, prep
Check play = 2 And prep = 3, "StartPlayback: Playing Ready (" & play & " " & prep & ")"
server.StopPlayback
server.GetState play, prep
Check play = 1 And prep = 3, "StopPlayback: Idle Ready (" & play & " " & prep & ")"

server.PreparePlayback media & "wide.avi"
WaitPrepared
Check prep = 4, "PreparePlayback wide.avi: Error (" & prep & ")"
server.GetErrorString text
Check InStr(text, "wide.avi" & vbLf & "Film size too big," & vbLf & "image size 1024x576, screen size 720x576") > 0, _
      "GetErrorString names the item and its size: " & Replace(text, vbLf, " | ")
server.PreparePlayback media & "missing.avi"
WaitPrepared
Check prep = 4, "PreparePlayback missing.avi: Error (" & prep & ")"
server.GetErrorString text
Check InStr(text, "MovieOpenFile") > 0, "GetErrorString names the failed call: " & Replace(text, vbLf, " | ")

server.CloseServer
server.GetState play, prep
Check play = 0 And prep = 0, "CloseServer: None None (" & play & " " & prep & ")"

' Arguments of another type than the parameter's are converted, as for any automation server.
server.InitServer "16"
server.GetState play, prep
Check play = 1 And prep = 1, "InitServer with a text that is a number: Idle Idle"
server.CloseServer

' A method that does not exist is refused by name.
On Error Resume Next
server.NoSuchMethod
Check Err.Number = 438, "an unknown method: error 438 (" & Err.Number & ")"
Err.Clear
On Error GoTo 0

Set server = Nothing
WScript.Echo "failures=" & failures
