Sub Window_OnLoad
  MsgBox "Welcome"
  x = InputBox("Name?")
  Set fso = CreateObject("Scripting.FileSystemObject")
  window.navigate "vb-next.html"
  location.href = "vb-loc.html"
End Sub
