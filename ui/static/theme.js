// Applies the stored colour theme before anything is drawn, so no page flashes the wrong one.
// Loaded as a blocking script from the head of every page.
(function () {
	var theme = 'system';
	try {
		theme = localStorage.getItem('theme') || 'system';
	} catch {
		// Storage refused (a locked-down profile): the system's theme it is.
	}
	var dark = theme === 'dark' || (theme === 'system' && window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
	if (dark) document.documentElement.classList.add('dark');
	document.documentElement.setAttribute('data-theme', theme);
})();
