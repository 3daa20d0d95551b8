var n = 3;
location.href = "page" + n + ".html";
location.assign("assign.html");
location.replace('replace.html');
window.location = "window.html";
top.location.href = "top.html";
window.open("popup.jpg", "w", "width=400,height=300");
document.write("<a href='written.html'>written</a>");
document.writeln("<img src=\"written.gif\">");
alert("a"); confirm("b"); prompt("c", "d");
window.print(); window.close(); self.focus(); window.moveTo(0, 0); window.resizeTo(9, 9);
external.AddFavorite("http://x/", "x");
showModalDialog("dialog.html");
if (n > 2) { navigate("nav.html"); } else { history.back(); }
// location.href = "commented.html";
/* window.open("block.html") */
var s = 'it\'s "quoted"', r = /open\(/g;
